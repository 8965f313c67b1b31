#pragma once

#include "qt/kit/button_look.h"

// The primary capsule button: white semibold label on accent-tinted glass.
class GlowButtonStyle
{
public:
    explicit GlowButtonStyle(bool enabled = true) : m_enabled(enabled) {}
    bool enabled() const { return m_enabled; }
    ButtonLook look() const;

private:
    bool m_enabled;
};
