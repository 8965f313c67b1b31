#pragma once

#include <QPushButton>

class FocusRing;

// The collapsed server row of the login screen: "服务器已设置" with a shield, and "修改" that
// opens the address for editing. Drawn on clear interactive glass.
class ServerRowButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr double kHeight = 36;
    static constexpr double kRadius = 12;
    static inline const QString kReadyText = QStringLiteral("服务器已设置");
    static inline const QString kChangeText = QStringLiteral("修改");

    explicit ServerRowButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    FocusRing *m_ring;
    bool m_hover = false;
};
