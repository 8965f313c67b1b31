#include "installer/screens/ready_view.h"

#include "installer/core/installer.h"
#include "installer/screens/chip.h"
#include "installer/screens/default_button.h"
#include "installer/screens/labels.h"
#include "qt/kit/entrance.h"
#include "qt/kit/fonts.h"
#include "qt/kit/glow_button_style.h"
#include "qt/kit/theme.h"
#include "qt/widgets/app_mark.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/shine_text.h"
#include "qt/widgets/styled_button.h"
#include "qt/widgets/text_color.h"
#include "qt/widgets/typing_text.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

namespace {

// text as a label of that font shows it wrapped in width: how many lines it takes; a word wider than
// width counts as too many.
int linesOf(const QString &text, const QFont &font, int width)
{
    const QFontMetrics fm(font);
    const QRect box = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::AlignHCenter | Qt::TextWordWrap, text);
    if (box.width() > width)
        return ReadyView::kDestinationLines + 1;
    return (box.height() + fm.lineSpacing() - 1) / fm.lineSpacing();
}

}  // namespace

QString ReadyView::fittedLine(const QString &line, const QString &folder, const QFont &font, int width)
{
    if (linesOf(line, font, width) <= kDestinationLines || !line.endsWith(folder))
        return line;
    // The folder loses the middle of its path, so both where it starts and its last names stay.
    const QString before = line.chopped(folder.size());
    qsizetype low = 0;
    qsizetype high = folder.size() - 1;
    const auto cut = [&](qsizetype kept) {
        return before + folder.left(kept - kept / 2) + QChar(0x2026) + folder.right(kept / 2);
    };
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (linesOf(cut(mid), font, width) <= kDestinationLines)
            low = mid;
        else
            high = mid - 1;
    }
    return cut(low);
}

QString ReadyView::destinationLine(bool isDefaultDest, const QString &destDir)
{
    if (isDefaultDest)
        return QStringLiteral("将安装到「应用程序」，已有的旧版本会被替换");
    return QStringLiteral("将安装到 ") + destDir;
}

ReadyView::ReadyView(Installer *installer, QWidget *parent)
    : QWidget(parent), m_column(new QWidget(this)),
      m_entrance(new Entrance(Timing::spring(kEntranceResponse, kEntranceDamping, kEntranceDelay), this))
{
    m_entrance->setObjectName(QStringLiteral("entrance"));
    auto *column = BareLayout::vbox(m_column, 0);
    column->addStretch(1);
    column->addSpacing(24);
    // The mark draws its glow through an effect of its own, so the entrance goes on a host around it.
    auto *markHost = new QWidget(this);
    auto *markRow = BareLayout::hbox(markHost);
    markRow->addWidget(new AppMark(74, true, markHost), 0, Qt::AlignCenter);
    m_entrance->add(markHost, 0, 0.6);
    column->addWidget(markHost, 0, Qt::AlignHCenter);

    column->addSpacing(30);
    auto *title = new ShineText(installer->brand.display, 40, this);
    title->setAccessibleName(installer->brand.display);
    column->addWidget(title, 0, Qt::AlignHCenter);
    m_entrance->add(title, 12);
    if (!installer->version.isEmpty()) {
        column->addSpacing(8);
        auto *version =
            Labels::centred(QStringLiteral("版本 ") + installer->version, Fonts::system(12.5), Theme::text3(), this);
        m_entrance->add(version, 12);
        column->addWidget(version);
    }
    column->addSpacing(8 + 4);
    auto *tagline = new TypingText(installer->brand.tagline, this);
    QFont mono = Fonts::system(14, Fonts::Weight::Medium);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamilies({QStringLiteral("Noto Sans Mono CJK SC"), mono.family()});
    tagline->setFont(mono);
    TextColor::set(tagline, Theme::white(0.85));
    tagline->setAccessibleName(installer->brand.tagline);
    column->addWidget(tagline, 0, Qt::AlignHCenter);
    m_entrance->add(tagline, 12);

    column->addSpacing(34);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(10);
    chips->addStretch();
    for (const auto &chip : installer->brand.chips) {
        auto *shown = new Chip(chip.icon, chip.title, chip.sub, this);
        m_entrance->add(shown, 20);
        chips->addWidget(shown);
    }
    chips->addStretch();
    column->addLayout(chips);

    column->addStretch(1);
    column->addSpacing(20);
    m_install = new StyledButton(QStringLiteral("一键安装"), GlowButtonStyle(true).look(), this);
    m_install->setObjectName(QStringLiteral("installButton"));
    m_install->setSymbol(QStringLiteral("arrow.down.circle.fill"));
    m_install->setMinimumWidth(270);
    m_install->setFixedWidth(std::max(270, m_install->sizeHint().width()));
    connect(m_install, &QAbstractButton::clicked, installer, &Installer::start);
    makeDefaultButton(this, m_install);
    column->addWidget(m_install, 0, Qt::AlignHCenter);
    m_entrance->add(m_install, 24);

    column->addSpacing(14);
    // A long folder wraps, and beyond two lines loses the middle of its path, so the rows above keep
    // their room; a box layout would give the label one line's height. Assistive tools read all of it.
    const QString line = destinationLine(installer->isDefaultDest, installer->destDir);
    const QFont small = Fonts::system(12);
    auto *dest =
        Labels::centred(fittedLine(line, installer->destDir, small, kDestinationWidth), small, Theme::text3(), this);
    dest->setWordWrap(true);
    dest->setFixedWidth(kDestinationWidth);
    dest->setMinimumHeight(dest->heightForWidth(kDestinationWidth));
    if (dest->text() != line) {
        dest->setAccessibleName(line);
        dest->setToolTip(line);
    }
    column->addWidget(dest, 0, Qt::AlignHCenter);
    if (!installer->brand.note.isEmpty()) {
        column->addSpacing(4);
        auto *note = Labels::centred(installer->brand.note, Fonts::system(12), Theme::text3(), this);
        note->setWordWrap(true);
        column->addWidget(note);
    }
    column->addSpacing(24);
}

void ReadyView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_entered) {
        m_entered = true;
        m_entrance->play(this);
    }
}

void ReadyView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A box layout short of room squeezes its tallest rows first, cutting the mark. When the rows need more
    // than the screen's height (tall CJK line metrics, a long note), each keeps its size and the column
    // overflows evenly above and below, as a stack taller than its frame does.
    QLayout *rows = m_column->layout();
    const int needed = rows->hasHeightForWidth() ? rows->minimumHeightForWidth(width()) : rows->minimumSize().height();
    const int h = std::max(height(), needed);
    m_column->setGeometry(0, (height() - h) / 2, width(), h);
}
