#pragma once

#include "qt/kit/button_look.h"

#include <QPushButton>
#include <optional>

class FocusRing;
class SpringAnimation;

// A push button that shows only what its style draws around its label: a glass capsule that reacts to the
// pointer and shrinks a little while pressed, ringed while it has the keyboard focus. The label is plain
// text with an optional kit symbol.
class StyledButton : public QPushButton
{
    Q_OBJECT

public:
    StyledButton(const QString &text, const ButtonLook &look, QWidget *parent = nullptr);

    void setLook(const ButtonLook &look);
    const ButtonLook &look() const { return m_look; }
    // A kit symbol drawn before the text; empty for none.
    void setSymbol(const QString &symbol);
    double scale() const;
    bool isHovered() const { return m_hover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint &pos) const override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSize measure() const;

    ButtonLook m_look;
    mutable std::optional<QSize> m_hint;
    mutable QString m_hintText;
    QString m_symbol;
    SpringAnimation *m_press;
    FocusRing *m_ring;
    bool m_hover = false;
};
