#include "installer/screens/ready_view.h"

#include "installer/core/installer.h"
#include "installer/screens/chip.h"
#include "installer/screens/default_button.h"
#include "installer/screens/labels.h"
#include "qt/kit/app_mark.h"
#include "qt/kit/fonts.h"
#include "qt/kit/glow_button_style.h"
#include "qt/kit/shine_text.h"
#include "qt/kit/styled_button.h"
#include "qt/kit/theme.h"
#include "qt/kit/typing_text.h"
#include "qt/widgets/text_color.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

QString ReadyView::destinationLine(bool isDefaultDest, const QString &destDir)
{
    if (isDefaultDest)
        return QStringLiteral("将安装到「应用程序」，已有的旧版本会被替换");
    return QStringLiteral("将安装到 ") + destDir;
}

ReadyView::ReadyView(Installer *installer, QWidget *parent) : QWidget(parent), m_column(new QWidget(this))
{
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addSpacing(24);
    column->addWidget(new AppMark(74, true, this), 0, Qt::AlignHCenter);

    column->addSpacing(30);
    auto *title = new ShineText(installer->brand.display, 40, this);
    title->setAccessibleName(installer->brand.display);
    column->addWidget(title, 0, Qt::AlignHCenter);
    if (!installer->version.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(
            Labels::centred(QStringLiteral("版本 ") + installer->version, Fonts::system(12.5), Theme::text3(), this));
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

    column->addSpacing(34);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(10);
    chips->addStretch();
    for (const auto &chip : installer->brand.chips)
        chips->addWidget(new Chip(chip.icon, chip.title, chip.sub, this));
    chips->addStretch();
    column->addLayout(chips);

    column->addStretch(1);
    column->addSpacing(20);
    m_install = new StyledButton(QStringLiteral("一键安装"), GlowButtonStyle(true).look(), this);
    m_install->setSymbol(QStringLiteral("arrow.down.circle.fill"));
    m_install->setMinimumWidth(270);
    m_install->setFixedWidth(std::max(270, m_install->sizeHint().width()));
    connect(m_install, &QAbstractButton::clicked, installer, &Installer::start);
    makeDefaultButton(this, m_install);
    column->addWidget(m_install, 0, Qt::AlignHCenter);

    column->addSpacing(14);
    auto *dest = Labels::centred(destinationLine(installer->isDefaultDest, installer->destDir), Fonts::system(12),
                                 Theme::text3(), this);
    dest->setWordWrap(true);
    column->addWidget(dest);
    if (!installer->brand.note.isEmpty()) {
        column->addSpacing(4);
        auto *note = Labels::centred(installer->brand.note, Fonts::system(12), Theme::text3(), this);
        note->setWordWrap(true);
        column->addWidget(note);
    }
    column->addSpacing(24);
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
