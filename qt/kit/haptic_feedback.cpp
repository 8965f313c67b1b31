/*
 * Holds one process-wide performer pointer; shared() returns it when set, otherwise a static
 * instance whose perform() does nothing.
 */
#include "qt/kit/haptic_feedback.h"

namespace {
HapticFeedback *g_current = nullptr;
}

void HapticFeedback::perform(Pattern) {}

HapticFeedback &HapticFeedback::shared()
{
    static HapticFeedback silent;
    return g_current ? *g_current : silent;
}

void HapticFeedback::setShared(HapticFeedback *performer) { g_current = performer; }
