/*
 * Fills a ButtonLook for the secondary button: medium 13-point text in the tint, over clear glass
 * that reacts to the pointer and shrinks to 96% when pressed.
 */
#include "qt/kit/ghost_button_style.h"

#include "qt/kit/fonts.h"

ButtonLook GhostButtonStyle::look() const
{
    ButtonLook look;
    look.font = Fonts::system(13, Fonts::Weight::Medium);
    look.foreground = m_tint;
    look.horizontalPadding = 12;
    look.minimumHeight = 28;
    look.pressedScale = 0.96;
    look.glass.kind = GlassLook::Kind::Clear;
    look.glass.interactive = true;
    return look;
}
