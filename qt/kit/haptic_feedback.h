#pragma once

// Trackpad feedback; Linux has none, so the shared performer does nothing. Tests install their own.
class HapticFeedback
{
public:
    enum class Pattern { Generic, Alignment, LevelChange };

    virtual ~HapticFeedback() = default;
    virtual void perform(Pattern pattern);

    static HapticFeedback &shared();
    // Replaces the shared performer (not owned); nullptr restores the silent one.
    static void setShared(HapticFeedback *performer);
};
