/*
 * Builds the failure screen: a warning badge, a heading, the failure message wrapped to 420
 * pixels, and a retry and a quit button. Retry calls Installer::start again, and Return and Enter
 * press it. The message is placed on a centred label as it is given.
 */
#include "installer/screens/failed_view.h"

#include "installer/core/installer.h"
#include "installer/screens/default_button.h"
#include "installer/screens/labels.h"
#include "installer/screens/quit_button.h"
#include "installer/screens/status_badge.h"
#include "qt/kit/fonts.h"
#include "qt/kit/ghost_button_style.h"
#include "qt/kit/glow_button_style.h"
#include "qt/kit/theme.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/styled_button.h"

#include <QLabel>

FailedView::FailedView(Installer *installer, const QString &message, QWidget *parent) : QWidget(parent)
{
    auto *column = BareLayout::vbox(this, 0);
    column->addStretch(1);
    column->addWidget(new StatusBadge(StatusBadge::Kind::Failed, this), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(
        Labels::centred(QStringLiteral("安装没有成功"), Fonts::system(26, Fonts::Weight::Bold), Qt::white, this));
    column->addSpacing(10);
    auto *text = Labels::centred(message, Fonts::system(13.5), Theme::text2(), this);
    text->setWordWrap(true);
    text->setFixedWidth(420);
    // A box layout gives a centred label one line's height however many lines its text wraps to.
    text->setMinimumHeight(text->heightForWidth(420));
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);

    m_retry = new StyledButton(QStringLiteral("重试"), GlowButtonStyle(true).look(), this);
    // At least 270 wide, and wider when the label needs more room.
    m_retry->setFixedWidth(std::max(270, m_retry->sizeHint().width()));
    connect(m_retry, &QAbstractButton::clicked, installer, &Installer::start);
    makeDefaultButton(this, m_retry);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto *quit = new StyledButton(QStringLiteral("退出"), GhostButtonStyle(Qt::white).look(), this);
    // The quit button ends the program on any press, including the press action sent through
    // accessibility.
    makeQuitButton(quit);
    column->addWidget(quit, 0, Qt::AlignHCenter);
    column->addSpacing(30);
}
