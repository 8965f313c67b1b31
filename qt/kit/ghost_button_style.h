#pragma once

#include "qt/kit/button_look.h"

// The secondary capsule button: a tinted medium label on clear glass.
class GhostButtonStyle
{
public:
    explicit GhostButtonStyle(QColor tint) : m_tint(tint) {}
    QColor tint() const { return m_tint; }
    ButtonLook look() const;

private:
    QColor m_tint;
};
