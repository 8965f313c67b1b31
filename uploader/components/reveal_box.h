#pragma once

#include "qt/kit/transition.h"

#include <QWidget>

class QGraphicsOpacityEffect;

// A row that comes and goes with motion: its height grows from nothing to the content's, so what follows moves
// down smoothly, while the content slides in from the top edge and/or fades in; leaving reverses it. The content
// stays a live widget all the while (focus, clicks, accessible names), and a row that has gone is hidden.
class RevealBox : public QWidget
{
    Q_OBJECT

public:
    struct Look {
        bool slideIn = false;  // enters moving down from the top edge
        bool fadeIn = true;
        bool slideOut = false;  // leaves moving up to the top edge
        bool fadeOut = true;
    };

    RevealBox(QWidget *content, Timing timing, Look look, QWidget *parent = nullptr);

    bool isShown() const { return m_target > 0; }
    // 0 gone … 1 fully in.
    double amount() const { return m_amount; }
    // Comes or goes; without animate, or while nobody sees the row, at once.
    void setShown(bool shown, bool animate = true);

    // The content's top relative to the box, and its opacity, at amount a while entering or leaving.
    double offsetAt(double a, bool entering) const;
    double opacityAt(double a, bool entering) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int contentHeight(int width) const;
    void apply(double amount);
    void placeContent();

    QWidget *m_content;
    QWidget *m_holder;
    Transition *m_transition;
    Look m_look;
    double m_amount = 1;
    double m_from = 1;
    double m_target = 1;
    QGraphicsOpacityEffect *m_fade = nullptr;
};
