#pragma once

#include "uploader/kit/mouse_tracker.h"

#include <QImage>
#include <QList>
#include <QWidget>
#include <array>

// The animated full-window backdrop: glow blobs, a grid floor, a particle field that shies away from the
// pointer, a pointer glow and a light sweep. Screens put their content inside it, so it sees the pointer.
class AuroraBackground : public QWidget
{
    Q_OBJECT

public:
    struct Particle {
        double x, y, vx, vy, r, phase;
    };
    static constexpr int kParticleCount = 56;

    explicit AuroraBackground(double intensity, QWidget *parent = nullptr);

    double intensity() const { return m_intensity; }
    void setIntensity(double intensity);
    MouseTracker &tracker() { return m_tracker; }

    // The process-wide particle table from the fixed generator (seed 42).
    static const std::array<Particle, kParticleCount> &particles();
    // Where the particles stand at t on a canvas of size, pushed away from pointer.
    static QList<QPointF> particlePositions(QSizeF size, double t, QPointF pointer);
    // A particle at position moved away from pointer when 0.1 < distance < 140.
    static QPointF pushed(QPointF position, QPointF pointer);
    // Whether two positions are joined by a link line (closer than 120 points).
    static bool linked(QPointF a, QPointF b);
    // Draws one frame; pointer x below −500 means no pointer.
    static void paintFrame(QPainter &painter, QSizeF size, double t, double intensity, QPointF pointer);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double m_intensity;
    MouseTracker m_tracker;
    QImage m_layer;
    bool m_frameDue = true;
};
