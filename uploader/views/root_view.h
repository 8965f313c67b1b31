#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class AppModel;
class SwapTransition;

// The main window's content: the login screen while no account is logged in, the logged-in
// screen afterwards, swapped with a short fade. Both are made anew on every swap.
class RootView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 900;
    static constexpr int kMinimumHeight = 600;
    static constexpr double kSwapSeconds = 0.45;

    // Makes the logged-in screen; the main window plugs in here.
    using MainFactory = std::function<QWidget *(AppModel *model, QWidget *parent)>;

    RootView(AppModel *model, MainFactory makeMain, QWidget *parent = nullptr);
    bool showsMain() const { return m_showsMain; }

signals:
    // The logged-in screen came on screen (each time it does).
    void mainShown();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void follow();
    void swap(bool animate);

    AppModel *m_model;
    MainFactory m_makeMain;
    QPointer<QWidget> m_current;
    bool m_showsMain = false;
    SwapTransition *m_transition;
};
