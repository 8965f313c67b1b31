/*
 * Paints the whole widget as an antialiased rounded glass rectangle with the radius given at
 * construction.
 */
#include "installer/screens/glass_panel.h"

#include "qt/kit/glass_painter.h"

#include <QPainter>

void GlassPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    GlassPainter::paintRounded(p, QRectF(rect()), m_radius, GlassLook{});
}
