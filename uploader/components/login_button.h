#pragma once

#include "qt/widgets/styled_button.h"

class LoopAnimation;

// The login screen's main button: "登录" with an arrow, or a turning progress ring and
// "正在连接" while a login runs.
class LoginButton : public StyledButton
{
    Q_OBJECT

public:
    static inline const QString kIdleText = QStringLiteral("登录");
    static inline const QString kBusyText = QStringLiteral("正在连接");

    explicit LoginButton(QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    // The lit look stays on while busy, though the button cannot be pressed then.
    void setState(bool canSubmit, bool busy);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_busy = false;
    LoopAnimation *m_spin;
};
