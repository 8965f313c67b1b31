/*
 * Holds one current screen at a time, chosen by AppModel::loggedIn: a LoginView, or a screen built
 * by MainFactory. follow runs on every model change but swaps only when the logged-in state
 * differs from the screen shown. swap grabs a picture of the old screen, deletes it, builds the
 * new one and hands both to the transition. mainShown is emitted whenever the logged-in screen
 * comes up while this view is visible.
 */
#include "uploader/views/root_view.h"

#include "qt/kit/easing.h"
#include "qt/kit/theme.h"
#include "qt/widgets/swap_transition.h"
#include "uploader/core/app_model.h"
#include "uploader/views/login_view.h"

#include <QPainter>

RootView::RootView(AppModel *model, MainFactory makeMain, QWidget *parent)
    : QWidget(parent), m_model(model), m_makeMain(std::move(makeMain)),
      m_transition(new SwapTransition(Timing::eased(Easing::easeInOut(), kSwapSeconds), this))
{
    m_transition->setObjectName(QStringLiteral("rootSwap"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // The first swap is not animated because there is no earlier screen to fade from.
    swap(false);
    connect(m_model, &AppModel::changed, this, &RootView::follow);
}

void RootView::follow()
{
    if (m_model->loggedIn() != m_showsMain)
        swap(isVisible());
}

void RootView::swap(bool animate)
{
    // The picture is taken before the delete because it is all that remains of the old screen for
    // the transition.
    const QPixmap outgoing = animate && m_current ? m_current->grab() : QPixmap();
    // m_current is a QPointer and is null before the first swap, so deleting it then does nothing.
    delete m_current;
    m_showsMain = m_model->loggedIn();
    m_current = m_showsMain ? m_makeMain(m_model, this) : new LoginView(m_model, this);
    m_current->setObjectName(QStringLiteral("current"));
    m_current->setGeometry(rect());
    m_current->show();
    // The new screen is placed below its siblings, including m_transition, so an overlay drawn by
    // m_transition can cover it.
    m_current->lower();
    if (animate) {
        // The logged-in screen settles from 1.03; the login screen leaves shrinking to 0.97.
        SwapTransition::Motion motion;
        motion.outgoingScale = m_showsMain ? 0.97 : 1;
        motion.incomingScale = m_showsMain ? 1.03 : 1;
        // The login screen fades in live; the main screen is pictured once, as it settles from its scale.
        SwapTransition::Picture incoming;
        if (m_showsMain)
            incoming = [picture = m_current->grab()] { return picture; };
        m_transition->run(outgoing, incoming, motion);
    }
    // A hidden view does not emit here; its showEvent emits mainShown instead once it appears.
    if (m_showsMain && isVisible())
        emit mainShown();
}

void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_showsMain)
        emit mainShown();
}

void RootView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_current)
        m_current->setGeometry(rect());
}

void RootView::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), Theme::bg()); }
