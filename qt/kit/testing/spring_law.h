#pragma once

#include <cmath>
#include <numbers>

namespace tavo::test {

// The closed form of an under-damped spring from 0 to 1, response r seconds and damping fraction z, at t
// seconds: what a motion on the kit's spring should show then.
inline double springAt(double r, double z, double t)
{
    const double w = 2 * std::numbers::pi / r;
    const double wd = w * std::sqrt(1 - z * z);
    return 1 - std::exp(-z * w * t) * (std::cos(wd * t) + z * w / wd * std::sin(wd * t));
}

}  // namespace tavo::test
