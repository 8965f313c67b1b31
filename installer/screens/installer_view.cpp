#include "installer/screens/installer_view.h"

#include "installer/core/installer.h"
#include "installer/screens/done_view.h"
#include "installer/screens/failed_view.h"
#include "installer/screens/installing_view.h"
#include "installer/screens/ready_view.h"
#include "qt/kit/aurora_background.h"

#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

InstallerView::InstallerView(Installer *installer, QWidget *parent)
    : QWidget(parent), m_installer(installer), m_backdrop(new AuroraBackground(0.5, this))
{
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_backdrop);
    new QVBoxLayout(m_backdrop);
    m_backdrop->layout()->setContentsMargins(0, 0, 0, 0);
    m_shown = Phase{Phase::Kind::Failed, QStringLiteral("\x01")};  // differs from every phase
    showPhase();
    connect(installer, &Installer::phaseChanged, this, &InstallerView::showPhase);
    if (installer->autoStart)
        QTimer::singleShot(kAutoStartMs, installer, &Installer::start);
}

void InstallerView::showPhase()
{
    const Phase phase = m_installer->phase();
    if (phase == m_shown)
        return;
    m_shown = phase;
    QWidget *next = nullptr;
    switch (phase.kind) {
    case Phase::Kind::Ready: next = new ReadyView(m_installer, m_backdrop); break;
    case Phase::Kind::Installing: next = new InstallingView(m_installer, m_backdrop); break;
    case Phase::Kind::Done: next = new DoneView(m_installer, m_backdrop); break;
    case Phase::Kind::Failed: next = new FailedView(m_installer, phase.message, m_backdrop); break;
    }
    if (m_screen) {
        m_backdrop->layout()->removeWidget(m_screen);
        m_screen->deleteLater();
    }
    m_screen = next;
    m_backdrop->layout()->addWidget(next);
    next->show();
    // Keyboard focus follows the screen so Tab and Return work at once.
    if (QWidget *first = next->nextInFocusChain(); first && isVisible())
        first->setFocus();
}
