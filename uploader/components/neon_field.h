#pragma once

#include "qt/kit/lit_mask.h"

#include <QWidget>

class SpringAnimation;

// The rounded glass row holding one input of the login screen, with its symbol; lights up while focused.
class NeonField : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kHeight = 46;
    static constexpr double kRadius = 12;

    // Takes content (in practice a line edit) as its child and follows its keyboard focus.
    NeonField(const QString &icon, QWidget *content, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    bool isFocused() const { return m_focused; }
    void setFocused(bool focused);
    // 0 unfocused … 1 focused, springing (and overshooting a little) between them.
    double focusAmount() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintShadow(QPainter &painter) const;

    QString m_icon;
    QWidget *m_content;
    bool m_focused = false;
    bool m_hover = false;
    long long m_slot = -1;
    // The outlines, resting and focused, and the turning border (only its gradient moves).
    LitMask m_rest, m_edge, m_ring;
    SpringAnimation *m_focus;
};
