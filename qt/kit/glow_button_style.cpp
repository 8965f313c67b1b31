/*
 * Fills a ButtonLook for the primary button. When disabled, the accent tint drops from 85% to 25%
 * opacity and the glass stops reacting to the pointer.
 */
#include "qt/kit/glow_button_style.h"

#include "qt/kit/fonts.h"
#include "qt/kit/theme.h"

ButtonLook GlowButtonStyle::look() const
{
    ButtonLook look;
    look.font = Fonts::system(14, Fonts::Weight::Semibold);
    look.foreground = Qt::white;
    look.horizontalPadding = 18;
    look.minimumHeight = 36;
    look.pressedScale = 0.97;
    look.glass.kind = GlassLook::Kind::Regular;
    look.glass.tint = Theme::withOpacity(Theme::accent(), m_enabled ? 0.85 : 0.25);
    look.glass.interactive = m_enabled;
    return look;
}
