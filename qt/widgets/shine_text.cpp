#include "qt/widgets/shine_text.h"

#include "qt/kit/fonts.h"
#include "qt/kit/frame_clock.h"
#include "qt/kit/gradient_stops.h"
#include "qt/kit/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>

ShineText::ShineText(const QString &text, double size, QWidget *parent)
    : QWidget(parent), m_text(text), m_size(size), m_t(std::nan(""))
{
    setFont(Fonts::rounded(size, Fonts::Weight::Heavy));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    FrameClock::instance().attach(this, {}, [this](double t) { onFrame(t); });
}

void ShineText::setText(const QString &text)
{
    m_text = text;
    forgetShape();
    updateGeometry();
    update();
}

void ShineText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        forgetShape();
    QWidget::changeEvent(event);
}

void ShineText::resizeEvent(QResizeEvent *event)
{
    // The text stays centred: its coverage moves with the size.
    m_mask.reset();
    QWidget::resizeEvent(event);
}

void ShineText::forgetShape()
{
    m_textSize.reset();
    m_mask.reset();
}

std::pair<double, double> ShineText::glintSpan(double t)
{
    // Outside p − 0.35 … p + 0.05 every stop is white.
    const double p = glint(t);
    const double from = std::max(p - 0.35, 0.0);
    const double to = std::min(p + 0.05, 1.0);
    return from < to ? std::pair{from, to} : std::pair{0.0, 0.0};
}

QRectF ShineText::textBox() const
{
    // Measured once per text and font: the glint asks for it on every frame.
    if (!m_textSize) {
        const QFontMetricsF fm(font());
        m_textSize = QSizeF(fm.horizontalAdvance(m_text), fm.height());
    }
    return QRectF((width() - m_textSize->width()) / 2, (height() - m_textSize->height()) / 2, m_textSize->width(),
                  m_textSize->height());
}

QRect ShineText::spanRect(double t) const
{
    const auto [from, to] = glintSpan(t);
    if (from >= to)
        return {};
    const QRectF box = textBox();
    return QRectF(box.left() + from * box.width() - 2, 0, (to - from) * box.width() + 4, height()).toAlignedRect();
}

void ShineText::onFrame(double t)
{
    // Only the stretch under the glint changes: repaint where it was and where it is.
    const QRect before = std::isnan(m_t) ? rect() : spanRect(m_t);
    m_t = t;
    const QRegion dirty = QRegion(before) | spanRect(t);
    if (!dirty.isEmpty())
        update(dirty);
}

QSize ShineText::sizeHint() const
{
    const QFontMetricsF fm(font());
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text))), int(std::ceil(fm.height())));
}

double ShineText::glint(double t) { return FrameClock::phase(t, 3.2) * 1.6; }

QGradientStops ShineText::rawStops(double t)
{
    const double p = glint(t);
    return {
        {0, Qt::white},
        {std::max(p - 0.35, 0.0), Qt::white},
        {std::max(std::min(p - 0.15, 0.999), 0.001), Theme::accent2()},
        {std::min(p + 0.05, 1.0), Qt::white},
        {1, Qt::white},
    };
}

void ShineText::paintEvent(QPaintEvent *event)
{
    if (m_text.isEmpty() || width() <= 0)
        return;
    const QRectF box = textBox();
    // A frozen clock (tests, screenshots) may be moved between frames.
    if (std::isnan(m_t) || FrameClock::instance().isFrozen())
        m_t = FrameClock::instance().now();
    // The outline is filled once, as coverage; each frame only colours it with the glint of the moment.
    m_mask.ensure(size(), devicePixelRatioF(), [&](QPainter &mp) {
        QPainterPath outline;
        outline.addText(QPointF(0, QFontMetricsF(font()).ascent()), font(), m_text);
        mp.translate(box.topLeft());
        mp.fillPath(outline, Qt::white);
    });
    QLinearGradient g(QPointF(box.left(), 0), QPointF(box.right(), 0));
    g.setStops(GradientStops::normalised(rawStops(m_t)));
    QPainter p(this);
    m_mask.paint(p, event->region(), g);
}
