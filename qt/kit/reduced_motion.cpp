/*
 * Answers whether motion is reduced: a test override wins, otherwise either environment variable
 * set to 1.
 */
#include "qt/kit/reduced_motion.h"

#include <QtGlobal>

namespace {
std::optional<bool> g_override;
}  // namespace

namespace ReducedMotion {

bool on()
{
    if (g_override)
        return *g_override;
    // Read once, on the first call made without an override.
    static const bool fromEnvironment =
        qEnvironmentVariableIntValue("TAVO_REDUCE_MOTION") == 1 || qEnvironmentVariableIntValue("TAVO_KIT_STILL") == 1;
    return fromEnvironment;
}

void override(std::optional<bool> value) { g_override = value; }

}  // namespace ReducedMotion
