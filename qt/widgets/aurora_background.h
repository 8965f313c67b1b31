#pragma once

#include "qt/kit/mouse_tracker.h"

#include <QImage>
#include <QList>
#include <QWidget>
#include <array>

// The animated full-window backdrop: glow blobs, a grid floor, a particle field that shies away from the
// pointer, a pointer glow and a light sweep. Screens put their content inside it, so it sees the pointer.
// The slow drift (everything but the sweep) is drawn kFieldFramesPerSecond times a second into one cached
// layer, on every clock frame while the pointer moves; the sweep moves kLightFramesPerSecond times a second,
// and only the strip it lights is repainted then.
class AuroraBackground : public QWidget
{
    Q_OBJECT

public:
    struct Particle {
        double x, y, vx, vy, r, phase;
    };
    static constexpr int kParticleCount = 56;
    static constexpr int kLightFramesPerSecond = 15;
    // Every third sweep frame, so the two never repaint the window apart. Each drift frame repaints the whole
    // window and all on it; the drift moves a few points a second, so five steps a second still read as motion.
    static constexpr double kFieldFramesPerSecond = kLightFramesPerSecond / 3.0;

    explicit AuroraBackground(double intensity, QWidget *parent = nullptr);

    double intensity() const { return m_intensity; }
    MouseTracker &tracker() { return m_tracker; }

    // The process-wide particle table from the fixed generator (seed 42).
    static const std::array<Particle, kParticleCount> &particles();
    // Where the particles stand at t on a canvas of size, pushed away from pointer.
    static QList<QPointF> particlePositions(QSizeF size, double t, QPointF pointer);
    // A particle at position moved away from pointer when 0.1 < distance < 140.
    static QPointF pushed(QPointF position, QPointF pointer);
    // Whether two positions are joined by a link line (closer than 120 points).
    static bool linked(QPointF a, QPointF b);
    // Draws one frame; pointer x below −500 means no pointer. It is paintField, then paintLight.
    static void paintFrame(QPainter &painter, QSizeF size, double t, double intensity, QPointF pointer);
    // Everything but the light sweep: base, blobs, grid, links, particles and the pointer glow.
    static void paintField(QPainter &painter, QSizeF size, double t, double intensity, QPointF pointer);
    // The light sweep alone.
    static void paintLight(QPainter &painter, QSizeF size, double t);
    // Where the light sweep leaves any light at t: its band lights nothing outside this box.
    static QRectF sweepBounds(QSizeF size, double t);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The base and the blobs, into target's pixels; then grid, links, particles and pointer glow over them.
    static void paintSoftLayers(QImage &target, QSizeF size, double t, double intensity);
    static void paintDetails(QPainter &painter, QSizeF size, double t, double intensity, QPointF pointer);
    void onFrame(double t);
    bool pointerMoving() const;

    double m_intensity;
    MouseTracker m_tracker;
    QImage m_field;
    bool m_fieldDue = true;
    // The moments the cached field and the shown sweep stand for; NaN before the first frame.
    double m_fieldT;
    double m_lightT;
    long long m_fieldSlot = -1;
    long long m_lightSlot = -1;
};
