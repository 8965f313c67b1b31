#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AppDelegate;
class AppModel;
class QuitQuestion;
class RootView;

// The application shell: the one model of the process, the quit guard, the main window
// "Velmora Tavo" with its root view, and the collector window opened by identifier.
class UploaderShell : public QObject
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Velmora Tavo");
    static inline const QString kCollectorId = QStringLiteral("douban");
    // The main window's size where the screen has room for it.
    static constexpr QSize kPreferredSize{1200, 800};

    UploaderShell(std::unique_ptr<AppModel> model, std::unique_ptr<QuitQuestion> question, QObject *parent = nullptr);
    ~UploaderShell() override;

    // Shows the main window.
    void start();
    // Opens (or raises) the window declared under id; false for an unknown id.
    bool openWindow(const QString &id);
    // The guard decides; true when the application is quitting.
    bool requestQuit();

    // What quitting does; the application's event loop ends unless a test says otherwise.
    void setQuitAction(std::function<void()> quit) { m_quit = std::move(quit); }

    AppModel *model() const { return m_model.get(); }
    AppDelegate *delegate() const { return m_delegate.get(); }
    QWidget *mainWindow() const { return m_main; }
    RootView *rootView() const { return m_root; }
    QWidget *collectorWindow() const { return m_collector; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool othersVisible(QObject *closing) const;

    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<AppDelegate> m_delegate;
    QWidget *m_main;
    RootView *m_root;
    QPointer<QWidget> m_collector;
    bool m_quitting = false;
    std::function<void()> m_quit;
};
