/*
 * Captures a widget at set moments of a motion and lays the frames side by side, each under a
 * caption giving its time, in one image saved to a path. Time moves only through the manual
 * animation driver, stepped from the last captured moment to the next, so the frames land at exact
 * times whatever the real clock does.
 */
#include "qt/kit/testing/motion_strip.h"

#include "qt/kit/testing/manual_animation_driver.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cmath>

namespace tavo::test {

namespace {
constexpr int kCaption = 28;
constexpr int kGap = 8;
}  // namespace

bool saveMotionStrip(QWidget *widget, const std::function<void()> &start, const QString &path,
                     const QList<double> &times, int frameWidth, const std::function<QRect()> &area)
{
    if (!widget || times.isEmpty())
        return false;
    ManualAnimationDriver driver;
    widget->show();
    QCoreApplication::processEvents();
    start();
    QList<QImage> frames;
    long long steppedMs = 0;
    for (double t : times) {
        const long long due = std::llround(t * 1000);
        // A time that does not grow, such as a repeated 0, takes another frame without stepping.
        if (due > steppedMs) {
            driver.step(int(due - steppedMs));
            steppedMs = due;
        }
        QCoreApplication::processEvents();
        const QImage frame = (area ? widget->grab(area()) : widget->grab()).toImage();
        frames.append(frame.scaledToWidth(frameWidth, Qt::SmoothTransformation));
    }
    const int height = frames.first().height();
    // The width is n frames and n - 1 gaps: four frames of 420 give 4 · 428 - 8 = 1704.
    QImage strip(int(frames.size()) * (frameWidth + kGap) - kGap, height + kCaption, QImage::Format_RGB32);
    strip.fill(QColor(18, 18, 22));
    QPainter p(&strip);
    p.setPen(Qt::white);
    for (int i = 0; i < frames.size(); ++i) {
        const int x = i * (frameWidth + kGap);
        p.drawText(QRect(x, 0, frameWidth, kCaption), Qt::AlignCenter, QStringLiteral("%1 s").arg(times[i], 0, 'f', 2));
        p.drawImage(x, kCaption, frames[i]);
    }
    p.end();
    return strip.save(path);
}

}  // namespace tavo::test
