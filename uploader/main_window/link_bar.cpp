/*
 * Builds the link entry bar: a field for one or more links, a referer row shown by a toggle, a
 * download button and a hint row. The download button works only when the field has non-blank text
 * and the model has a config. addLinks hands the raw text, the trimmed referer and the options
 * from the OptionsSource to the queue, then clears the field or shows a hint. On each show, an
 * empty field may be filled with links from the clipboard. Focus on the link field fades the glass
 * highlight, an outer glow painted by an OverflowEffect, and the link symbol together through one
 * Transition.
 */
#include "uploader/main_window/link_bar.h"

#include "qt/base/graphemes.h"
#include "qt/kit/easing.h"
#include "qt/kit/fonts.h"
#include "qt/kit/glow_button_style.h"
#include "qt/kit/overflow_effect.h"
#include "qt/kit/shadow_cache.h"
#include "qt/kit/theme.h"
#include "qt/kit/transition.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/plain_label.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/glass.h"
#include "uploader/components/reveal_box.h"
#include "uploader/components/symbol_view.h"
#include "uploader/core/app_model.h"
#include "uploader/main_window/card_frame.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kRadius = 16;
constexpr double kGlow = 16;
// The focus lights the glass, the glow and the link symbol over this long.
constexpr double kFocusSeconds = 0.2;

// Only spaces and tabs: a line break typed into the field stays part of the text.
QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // Trims only at both ends: " \tA\n " becomes "A\n", since the trailing space goes but the line
    // break stops the scan.
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// A frameless field with a transparent base and white text, so the bar's glass shows through.
QLineEdit *plainField(const QString &prompt, double size)
{
    auto *field = new QLineEdit;
    field->setPlaceholderText(prompt);
    field->setAccessibleName(prompt);
    field->setFrame(false);
    field->setFont(Fonts::system(size));
    // Drops belong to the window, which takes the whole drop as one batch.
    field->setAcceptDrops(false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, Theme::text3());
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    return field;
}

}  // namespace

LinkBar::LinkBar(AppModel *model, OptionsSource options, QWidget *parent)
    : QWidget(parent), m_model(model), m_options(std::move(options)), m_glass(Glass::apply(this, kRadius)),
      m_symbol(new SymbolView(QStringLiteral("link"), 16, Theme::text3())),
      m_link(plainField(QStringLiteral("粘贴视频链接：m3u8、mp4 直链、播放页网址…（多个链接用空格或换行分开）"), 13.5)),
      m_referer(plainField(QStringLiteral("来源页 Referer（可选），例如 https://www.example.com/play/123.html"), 12.5)),
      m_hint(new QLabel), m_toggle(CardFrame::ghostButton({}, Qt::white, QStringLiteral("slider.horizontal.3"))),
      m_download(new StyledButton(QStringLiteral("下载"), GlowButtonStyle(false).look())),
      m_focusFade(new Transition(Timing::eased(Easing::easeOut(), kFocusSeconds), this))
{
    m_referer->setObjectName(QStringLiteral("refererField"));
    m_download->setObjectName(QStringLiteral("downloadButton"));
    m_toggle->setObjectName(QStringLiteral("refererToggle"));
    m_symbol->setObjectName(QStringLiteral("linkSymbol"));
    m_toggle->setToolTip(QStringLiteral("设置来源页（Referer），有防盗链的网站需要"));
    m_toggle->setAccessibleName(m_toggle->toolTip());
    PlainLabel::dress(m_hint, Fonts::system(12), Theme::text2());
    m_hintRow = new RevealBox(m_hint, Timing::standard(), RevealBox::Look{});
    m_hintRow->setShown(false, false);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(m_symbol);
    top->addWidget(m_link, 1);
    top->addWidget(m_toggle);
    top->addWidget(m_download);

    auto *refererContent = new QWidget;
    auto *refererLayout = BareLayout::hbox(refererContent, 10);
    refererLayout->addWidget(new SymbolView(QStringLiteral("arrow.turn.down.right"), 12, Theme::text3()));
    refererLayout->addWidget(m_referer, 1);
    m_refererRow = new RevealBox(refererContent, Timing::spring(0.35, 0.825), RevealBox::Look{true, true, true, true});
    m_refererRow->setShown(false, false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    column->addLayout(top);
    column->addWidget(m_refererRow);
    column->addWidget(m_hintRow);

    // The effect's margins reach as far as the glow, so the glow drawn outside the bar's own rect
    // is not cut off.
    const double reach = ShadowCache::reach(kGlow);
    setGraphicsEffect(new OverflowEffect(
        QMarginsF(reach, reach, reach, reach),
        [this](QPainter &p) {
            // The glow's opacity is 0.25 times the focus amount, and none is drawn at 0.
            const double f = focusAmount();
            if (f > 0)
                ShadowCache::drawRoundedRect(p, QRectF(rect()), kRadius, kGlow,
                                             Theme::withOpacity(Theme::accent(), 0.25 * f));
        },
        this));

    connect(m_focusFade, &Transition::progressed, this, &LinkBar::showFocus);
    m_link->installEventFilter(this);
    connect(m_link, &QLineEdit::returnPressed, this, &LinkBar::addLinks);
    connect(m_link, &QLineEdit::textChanged, this, &LinkBar::refresh);
    connect(m_download, &QAbstractButton::clicked, this, &LinkBar::addLinks);
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { m_refererRow->setShown(!m_refererRow->isShown()); });
    // Sets the button's first state, before any text change.
    refresh();
}

void LinkBar::refresh()
{
    const bool ready = !trimBlanks(m_link->text()).isEmpty() && m_model->config().has_value();
    // The look is replaced only when it disagrees with readiness, not on every keystroke.
    if (m_download->isEnabled() != ready || m_download->look().glass.interactive != ready) {
        m_download->setLook(GlowButtonStyle(ready).look());
        m_download->setEnabled(ready);
    }
}

void LinkBar::addLinks()
{
    // The untrimmed text goes to the queue, which finds the links in it itself.
    const QString text = m_link->text();
    const QString referer = trimBlanks(m_referer->text());
    // The poster goes with this batch even when no link is recognised.
    const JobOptions options = m_options();
    const int added = m_model->queue()->add(text, referer, options);
    // Nothing added keeps the text in the field, so it can be corrected, and says why.
    if (added < 1) {
        setHint(QStringLiteral("没有识别到 http/https 链接"), true);
    } else {
        m_link->clear();
        setHint({}, true);
    }
}

void LinkBar::suggestFromClipboard()
{
    // A field that already has text, even blanks, is never overwritten.
    if (!m_link->text().isEmpty())
        return;
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    // Empty clipboard text and text longer than kClipboardLimit graphemes are skipped.
    if (text.isEmpty() || Graphemes::count(text) > kClipboardLimit)
        return;
    const QString server = m_model->server();
    // Text containing the model's server string is not offered as links.
    if (!server.isEmpty() && text.contains(server))
        return;
    const QStringList links = Queue::extractLinks(text);
    if (links.isEmpty())
        return;
    // Only the extracted links are filled in, one space apart; the rest of the clipboard text is
    // dropped.
    m_link->setText(links.join(QLatin1Char(' ')));
    setHint(QStringLiteral("已从剪贴板填入链接，按回车开始下载"));
}

bool LinkBar::refererShown() const { return m_refererRow->isShown(); }
QString LinkBar::hint() const { return m_hintRow->isShown() ? m_hint->text() : QString(); }

void LinkBar::setHint(const QString &text, bool animate)
{
    // A hint that goes keeps its text while it fades.
    if (!text.isEmpty())
        m_hint->setText(text);
    m_hintRow->setShown(!text.isEmpty(), animate);
}

void LinkBar::setFocused(bool focused)
{
    // A repeated focus state changes nothing and does not restart the fade.
    if (focused == m_focused)
        return;
    // From wherever a change still running has got to.
    m_focusFrom = focusAmount();
    m_focused = focused;
    m_glass->setHighlight(focused);
    m_focusFade->play(this);
}

double LinkBar::focusAmount() const
{
    const double to = m_focused ? 1 : 0;
    return m_focusFrom + (to - m_focusFrom) * m_focusFade->value();
}

void LinkBar::showFocus()
{
    m_symbol->setLit(focusAmount());
    // The glow is painted by the effect outside the bar, so the effect needs its own update
    // besides the widget's.
    if (graphicsEffect())
        graphicsEffect()->update();
    update();
}

void LinkBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the bar is shown, the clipboard is checked again.
    suggestFromClipboard();
}

bool LinkBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_link && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        setFocused(event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}
