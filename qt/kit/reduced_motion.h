#pragma once

#include <optional>

// Whether the person asked for less motion. Qt 6.4 exposes no such platform setting (its UI-effects flag is
// off on most X11 desktops whatever the person chose), so the programs read their own: TAVO_REDUCE_MOTION=1
// in the environment. With it every transition shows its end state at once and nothing loops: the backdrop,
// pulses, turning borders and glints stand still (MotionGate), and typed text is there whole. The
// still kit (TAVO_KIT_STILL) counts as reduced too.
namespace ReducedMotion {

bool on();
// Tests switch it without touching the environment; none goes back to the environment's answer.
void override(std::optional<bool> value);

}  // namespace ReducedMotion
