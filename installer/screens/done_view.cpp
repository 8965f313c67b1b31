/*
 * Builds the success screen as one centred column: the badge, a heading, a wrapped line saying
 * where the application went, and two buttons. The open button asks the installer to open the
 * application and then quits the program after a short delay, while the finish button quits at
 * once. Return and Enter press the open button. The badge's pop animation starts each time the
 * screen is shown, not when it is built.
 */
#include "installer/screens/done_view.h"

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

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

DoneView::DoneView(Installer *installer, QWidget *parent) : QWidget(parent)
{
    auto *column = BareLayout::vbox(this, 0);
    column->addStretch(1);
    m_badge = new StatusBadge(StatusBadge::Kind::Done, this);
    m_badge->setObjectName(QStringLiteral("badge"));
    column->addWidget(m_badge, 0, Qt::AlignHCenter);
    column->addSpacing(30);
    column->addWidget(
        Labels::centred(QStringLiteral("安装完成"), Fonts::system(30, Fonts::Weight::Bold), Qt::white, this));
    column->addSpacing(6);
    auto *where = Labels::centred(locationLine(installer->brand.display, installer->isDefaultDest, installer->destDir),
                                  Fonts::system(14), Theme::text2(), this);
    // A long folder wraps; a box layout would give the label one line's height.
    where->setWordWrap(true);
    where->setFixedWidth(kLocationWidth);
    where->setMinimumHeight(where->heightForWidth(kLocationWidth));
    column->addWidget(where, 0, Qt::AlignHCenter);
    column->addStretch(1);

    m_open = new StyledButton(QStringLiteral("打开 ") + installer->brand.display, GlowButtonStyle(true).look(), this);
    m_open->setObjectName(QStringLiteral("openButton"));
    m_open->setSymbol(QStringLiteral("play.fill"));
    // At least 270 wide, and wider when the brand name makes the label need more room.
    m_open->setFixedWidth(std::max(270, m_open->sizeHint().width()));
    connect(m_open, &QAbstractButton::clicked, installer, [installer] {
        installer->openApp();
        // The 700 ms delay gives openApp time before the program ends; the timer's context is the
        // application object, so removing this screen does not cancel the quit.
        QTimer::singleShot(kQuitAfterOpenMs, QCoreApplication::instance(), &QCoreApplication::quit);
    });
    makeDefaultButton(this, m_open);
    column->addWidget(m_open, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    m_finish = new StyledButton(QStringLiteral("完成"), GhostButtonStyle(Qt::white).look(), this);
    m_finish->setObjectName(QStringLiteral("finishButton"));
    makeQuitButton(m_finish);
    column->addWidget(m_finish, 0, Qt::AlignHCenter);
    column->addSpacing(30);
}

// With a non-default destination "/opt/x", display "X" gives "X 已安装到 /opt/x"; the folder is
// ignored for the default destination.
QString DoneView::locationLine(const QString &display, bool isDefaultDest, const QString &destDir)
{
    return display + (isDefaultDest ? QStringLiteral(" 已安装到「应用程序」") : QStringLiteral(" 已安装到 ") + destDir);
}

void DoneView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_badge->startPop();
}
