#pragma once

// A damped spring given by response (seconds) and damping fraction, unit mass.
// Retargeting keeps the current velocity, so an interrupted motion carries on smoothly.
class Spring
{
public:
    Spring(double response = 0.5, double dampingFraction = 1.0, double value = 0);

    void setParameters(double response, double dampingFraction);
    void setTarget(double target) { m_target = target; }
    // Jumps to value and stops.
    void reset(double value);
    void step(double seconds);
    bool isSettled(double tolerance = 1e-3) const;

    double value() const { return m_value; }
    double velocity() const { return m_velocity; }
    double target() const { return m_target; }
    double response() const { return m_response; }
    double dampingFraction() const { return m_damping; }

private:
    double m_response;
    double m_damping;
    double m_value;
    double m_velocity = 0;
    double m_target;
};
