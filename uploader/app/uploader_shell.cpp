/*
 * Builds the main window around a root view whose main screen is a MainWindow holding a
 * SettingsPane, and sends every quit through the delegate's shouldTerminate. The constructor wires
 * the window, the Quit shortcut and the close filter. start shows the window, and openWindow
 * creates the collector window on first use and filters it the same way. Once requestQuit is
 * approved, m_quitting is set, so later requests return true without asking again.
 */
#include "uploader/app/uploader_shell.h"

#include "qt/widgets/bare_layout.h"
#include "qt/widgets/window_fit.h"
#include "uploader/app/collector_window.h"
#include "uploader/core/app_delegate.h"
#include "uploader/core/app_model.h"
#include "uploader/main_window/main_window.h"
#include "uploader/views/root_view.h"
#include "uploader/views/settings_pane.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShortcut>
#include <QTimer>

UploaderShell::UploaderShell(std::unique_ptr<AppModel> model, std::unique_ptr<QuitQuestion> question, QObject *parent)
    : QObject(parent), m_model(std::move(model)), m_delegate(std::make_unique<AppDelegate>(std::move(question))),
      m_main(new QWidget), m_quit([] { QCoreApplication::quit(); })
{
    m_main->setWindowTitle(kTitle);
    // Closing the main window only hides it, so m_main stays valid until the destructor deletes
    // it.
    m_main->setAttribute(Qt::WA_DeleteOnClose, false);
    m_root = new RootView(
        m_model.get(),
        [this](AppModel *model, QWidget *parent) {
            auto *window = new MainWindow(model, parent);
            auto *pane = new SettingsPane(model);
            pane->setLogout([this] { m_delegate->requestLogout(); });
            window->setSettingsPane(pane);
            connect(window, &MainWindow::collectorRequested, this, [this] { openWindow(kCollectorId); });
            return window;
        },
        m_main);
    auto *layout = BareLayout::vbox(m_main);
    layout->addWidget(m_root);
    WindowFit::place(m_main, kPreferredSize);
    // The guard learns of the model once the logged-in screen has been shown.
    connect(m_root, &RootView::mainShown, this, [this] { m_delegate->setModel(m_model.get()); });
    // Lets eventFilter refuse the main window's close when the guard says no.
    m_main->installEventFilter(this);
    auto *quit = new QShortcut(QKeySequence::Quit, m_main);
    // Application-wide, so the shortcut also works while the collector window has focus.
    quit->setContext(Qt::ApplicationShortcut);
    connect(quit, &QShortcut::activated, this, &UploaderShell::requestQuit);
    m_delegate->watchQuitSignals();
    // The guard has been asked before the last window goes; nothing quits behind its back.
    qApp->setQuitOnLastWindowClosed(false);
}

UploaderShell::~UploaderShell()
{
    // m_collector is a QPointer, so it reads null if the collector was already destroyed, and the
    // delete then does nothing.
    delete m_collector;
    delete m_main;
}

void UploaderShell::start()
{
    m_main->show();
    m_main->raise();
    m_main->activateWindow();
}

bool UploaderShell::openWindow(const QString &id)
{
    if (id != kCollectorId)
        return false;
    if (!m_collector) {
        m_collector = makeCollectorWindow(m_model.get());
        m_collector->installEventFilter(this);
    }
    m_collector->show();
    m_collector->raise();
    m_collector->activateWindow();
    return true;
}

bool UploaderShell::requestQuit()
{
    if (m_quitting)
        return true;
    if (!m_delegate->shouldTerminate())
        return false;
    m_quitting = true;
    // Deferred to the event loop, so the close event or shortcut being handled finishes before the
    // quit action runs.
    QTimer::singleShot(0, this, [this] { m_quit(); });
    return true;
}

bool UploaderShell::othersVisible(QObject *closing) const
{
    // m_collector is null until openWindow first runs, and the null check skips it.
    for (QWidget *w : {m_main, m_collector.data()})
        if (w && w != closing && w->isVisible())
            return true;
    return false;
}

bool UploaderShell::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the last window quits, through the guard's question.
    if (event->type() == QEvent::Close && !m_quitting && !othersVisible(watched) && !requestQuit()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
