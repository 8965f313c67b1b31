#pragma once

namespace tavo::test {

// Steps every Qt animation (and so the kit's frame clock) by hand, in 1/60 s ticks. All handles share one
// driver, installed on first use for the whole test process.
class ManualAnimationDriver
{
public:
    ManualAnimationDriver();

    // Lets queued animation starts happen at the current time, then advances time by ms.
    void step(int ms);
    // Total time stepped so far.
    long long elapsed() const;
};

}  // namespace tavo::test
