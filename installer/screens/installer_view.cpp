/*
 * Keeps one screen widget on the backdrop, matching the installer's current phase, and replaces it
 * whenever phaseChanged fires. On a change it pictures the old screen, builds the new one, and
 * hands the old picture, a way to picture the new screen and a picture of the bare backdrop to a
 * spring swap transition with per-phase scales. Focus then moves to the new screen's first
 * tabbable control. The constructor shows the first screen before the transition exists, so launch
 * has no animation, and it may start the installation automatically after a delay.
 */
#include "installer/screens/installer_view.h"

#include "installer/core/installer.h"
#include "installer/screens/done_view.h"
#include "installer/screens/failed_view.h"
#include "installer/screens/installing_view.h"
#include "installer/screens/ready_view.h"
#include "qt/kit/widget_picture.h"
#include "qt/widgets/aurora_background.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/swap_transition.h"

#include <QPointer>
#include <QStackedLayout>
#include <QTimer>

namespace {

// The first control of screen that Tab stops at.
QWidget *firstControl(QWidget *screen)
{
    // The loop ends when the chain wraps back to screen, so a screen with no such control yields
    // nullptr instead of looping forever.
    for (QWidget *w = screen->nextInFocusChain(); w && w != screen; w = w->nextInFocusChain()) {
        if (screen->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(screen))
            return w;
    }
    return nullptr;
}

}  // namespace

InstallerView::InstallerView(Installer *installer, QWidget *parent)
    : QWidget(parent), m_installer(installer), m_backdrop(new AuroraBackground(0.5, this))
{
    auto *fill = BareLayout::vbox(this);
    fill->addWidget(m_backdrop);
    BareLayout::vbox(m_backdrop);
    m_shown = Phase{Phase::Kind::Failed, QStringLiteral("\x01")};  // differs from every phase
    showPhase();
    // Created after the first screen, so the launch shows the ready screen without a swap.
    m_swap = new SwapTransition(Timing::spring(kSwapResponse, kSwapDamping), m_backdrop);
    m_swap->setObjectName(QStringLiteral("swap"));
    connect(installer, &Installer::phaseChanged, this, &InstallerView::showPhase);
    if (installer->autoStart)
        QTimer::singleShot(kAutoStartMs, installer, &Installer::start);
}

double InstallerView::swapScale(Phase::Kind kind)
{
    switch (kind) {
    case Phase::Kind::Ready: return 0.96;
    case Phase::Kind::Installing: return 1.04;
    case Phase::Kind::Done: return 0.9;
    case Phase::Kind::Failed: return 1;
    }
    return 1;
}

void InstallerView::showPhase()
{
    const Phase phase = m_installer->phase();
    // Repeated signals for the same phase keep the current screen and its state untouched.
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
    const Phase::Kind was = m_screen ? m_screenKind : phase.kind;
    QPixmap outgoing;
    if (m_screen) {
        // No picture while hidden or before the transition exists, so no swap runs in those cases.
        if (m_swap && isVisible())
            outgoing = widgetPicture(m_screen);
        m_backdrop->layout()->removeWidget(m_screen);
        m_screen->deleteLater();
    }
    m_screen = next;
    m_screenKind = phase.kind;
    m_backdrop->layout()->addWidget(next);
    next->show();
    if (!outgoing.isNull()) {
        // Lays out the new screen at once, so it has its final geometry before the backdrop and
        // the swap picture anything.
        m_backdrop->layout()->activate();
        // The backdrop goes on moving underneath; the swap pictures it once, without any screen.
        QPixmap backdrop(m_backdrop->size() * m_backdrop->devicePixelRatioF());
        backdrop.setDevicePixelRatio(m_backdrop->devicePixelRatioF());
        m_backdrop->render(&backdrop, {}, {}, QWidget::DrawWindowBackground);
        SwapTransition::Motion motion;
        motion.outgoingScale = swapScale(was);
        motion.incomingScale = swapScale(phase.kind);
        // The incoming picture is taken on demand through a guarded pointer, so a screen deleted
        // during the swap is seen as null rather than dangling.
        m_swap->run(
            outgoing, [screen = QPointer<QWidget>(next)] { return widgetPicture(screen); }, motion, backdrop);
    }
    // Keyboard focus follows the screen to its first control, with its ring, so Tab and Return work at
    // once and show where they act.
    if (isVisible()) {
        QWidget *control = firstControl(next);
        (control ? control : next)->setFocus(Qt::OtherFocusReason);
    }
}
