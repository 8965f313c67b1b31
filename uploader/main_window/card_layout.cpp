/*
 * Lays out a card's text column top to bottom from a few fixed fonts, and so gives the card's
 * height. Cards and the list call the same functions, so a row sized ahead of its card matches the
 * card once built. Fonts and row heights are built once, on first use, and kept in statics.
 */
#include "uploader/main_window/card_layout.h"

#include "qt/kit/fonts.h"
#include "qt/widgets/text_color.h"
#include "uploader/components/flow_progress.h"
#include "uploader/main_window/card_buttons.h"
#include "uploader/main_window/card_fonts.h"
#include "uploader/main_window/card_frame.h"
#include "uploader/main_window/stage_line.h"

#include <QFontMetricsF>
#include <QLabel>
#include <cmath>

namespace CardLayout {

namespace {
// Font heights are fractional; rounding up keeps text from being clipped.
int lineHeight(const QFont &font) { return int(std::ceil(QFontMetricsF(font).height())); }

}  // namespace

QFont titleFont()
{
    static const QFont font = Fonts::system(14, Fonts::Weight::Semibold);
    return font;
}

QFont metaFont()
{
    static const QFont font = Fonts::system(11.5);
    return font;
}

QFont statusFont(bool monospaced)
{
    static const QFont plain = Fonts::system(12);
    static const QFont mono = CardFonts::mono(12);
    return monospaced ? mono : plain;
}

void showStatus(QLabel *label, const CardStatus &status)
{
    label->setFont(statusFont(status.monospaced));
    TextColor::set(label, status.color);
    // Wrapping is on only when more than one line is allowed, matching statusLines, which returns
    // 1 otherwise.
    label->setWordWrap(status.maxLines > 1);
    label->setTextInteractionFlags(status.selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                                     : Qt::NoTextInteraction);
    // The text is set only when it differs.
    if (label->text() != status.text)
        label->setText(status.text);
}

namespace {

// Every card's rows use the same few fonts; their heights are worked out once.
struct Heights {
    int title = lineHeight(titleFont()) + 2;
    int meta = lineHeight(metaFont());
    int buttons = CardButtons::height();
};

const Heights &heights()
{
    static const Heights h;
    return h;
}
}  // namespace

int statusLines(const CardStatus &status, int width)
{
    // Empty text, a single-line status or no width all count as one line.
    if (status.text.isEmpty() || status.maxLines <= 1 || width <= 0)
        return 1;
    const QFontMetricsF fm(statusFont(status.monospaced));
    // Fast path: the text fits on one line and has no forced line break.
    if (fm.horizontalAdvance(status.text) <= width && !status.text.contains(QLatin1Char('\n')))
        return 1;
    // The box is made tall enough that only the width limits wrapping. Example: box height 45 with
    // line spacing 15 gives 3 lines, clamped to 2 if maxLines is 2.
    const QRectF box = fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, status.text);
    const int lines = int(std::lround(box.height() / fm.lineSpacing()));
    return std::clamp(lines, 1, status.maxLines);
}

Rows rows(const Column &column, int width)
{
    constexpr int gap = CardFrame::kSpacing;
    Rows r;
    int y = CardFrame::kPadding;
    r.title = QRect(0, y, width, heights().title);
    // QRect::bottom is top + height - 1, hence the + 1 before the gap.
    y = r.title.bottom() + 1 + gap;
    r.meta = QRect(0, y, width, heights().meta);
    y = r.meta.bottom() + 1 + gap;
    if (column.stages) {
        r.stages = QRect(0, y, width, StageLine::lineHeight());
        y = r.stages.bottom() + 1 + gap;
    }
    if (column.progress) {
        r.progress = QRect(0, y, width, int(FlowProgress::kHeight));
        y = r.progress.bottom() + 1 + gap;
    }
    const QFontMetricsF fm(statusFont(column.status.monospaced));
    const int lines = statusLines(column.status, width);
    // One full line height plus line spacing for each extra line: 3 lines at spacing 15 and height
    // 14 give 44.
    r.status = QRect(0, y, width, int(std::ceil(fm.lineSpacing() * (lines - 1) + fm.height())));
    const int content = r.status.bottom() + 1;
    // A short column still leaves room for the icon or buttons. If content ends at 90 and buttons
    // are 32, tallest is 16 + 40 = 56, so the card is 90 + 16 = 106.
    const int tallest = CardFrame::kPadding + std::max(CardFrame::kIcon, heights().buttons);
    r.height = std::max(content, tallest) + CardFrame::kPadding;
    return r;
}

int height(const Column &column, int width) { return rows(column, width).height; }

}  // namespace CardLayout
