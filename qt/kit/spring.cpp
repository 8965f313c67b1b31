/*
 * Simulates a damped spring that moves m_value toward m_target. response sets the period of the
 * undamped swing, at least 1e-3, and dampingFraction sets the share of critical damping, at least
 * 0.
 */
#include "qt/kit/spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Spring::Spring(double response, double dampingFraction, double value)
    : m_response(std::max(response, 1e-3)), m_damping(std::max(dampingFraction, 0.0)), m_value(value), m_target(value)
{}

void Spring::setParameters(double response, double dampingFraction)
{
    m_response = std::max(response, 1e-3);
    m_damping = std::max(dampingFraction, 0.0);
}

void Spring::reset(double value)
{
    m_value = m_target = value;
    m_velocity = 0;
}

void Spring::step(double seconds)
{
    // Semi-implicit Euler in small sub-steps: stable for the stiffest response the kit uses.
    const double omega = 2 * std::numbers::pi / m_response;
    const double stiffness = omega * omega;
    const double damping = 2 * m_damping * omega;
    // Each call's time is cut into steps of at most 1/600 s, so a 1/60 s frame runs about ten.
    // Velocity is updated before position.
    constexpr double kMaxStep = 1.0 / 600;
    while (seconds > 0) {
        const double dt = std::min(seconds, kMaxStep);
        const double accel = -stiffness * (m_value - m_target) - damping * m_velocity;
        m_velocity += accel * dt;
        m_value += m_velocity * dt;
        seconds -= dt;
    }
}

bool Spring::isSettled(double tolerance) const
{
    return std::abs(m_value - m_target) < tolerance && std::abs(m_velocity) < tolerance * 10;
}
