/*
 * Holds the current and the outgoing symbol and cross-fades between them with a Transition running
 * from 0 to 1. set() moves the current symbol into the old slot only when the symbol text changes,
 * then plays the transition or finishes it at once. paint() draws both, each scaled and faded by
 * progress, while it moves, and otherwise only the current one. When the transition ends, the old
 * symbol is cleared.
 */
#include "qt/kit/symbol_swap.h"

#include "qt/kit/easing.h"
#include "qt/kit/icon_set.h"
#include "qt/kit/theme.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace {

// The old symbol is gone by 60 % of the way, the new one starts at 40 %: they cross in the middle.
constexpr double kOverlap = 0.6;

double leaving(double p) { return std::clamp(p / kOverlap, 0.0, 1.0); }
// Arriving starts at p = 0.4. At p = 0.7 it is (0.7 - 0.4) / 0.6 = 0.5, while leaving already
// reached 1 at p = 0.6.
double arriving(double p) { return std::clamp((p - (1 - kOverlap)) / kOverlap, 0.0, 1.0); }

void paintSymbol(QPainter &p, const QString &symbol, const std::optional<QColor> &color, const QRectF &box,
                 double scale, double opacity)
{
    if (symbol.isEmpty() || opacity <= 0 || scale <= 0)
        return;
    // Keeps the box's centre and scales its size: a scale of 0.5 on a 40×40 box paints 20×20,
    // centred.
    const QRectF scaled(box.center() - QPointF(box.width() * scale / 2, box.height() * scale / 2), box.size() * scale);
    p.save();
    p.setOpacity(p.opacity() * opacity);
    IconSet::paint(p, symbol, scaled, color ? QBrush(*color) : QBrush(Theme::accentGradient(scaled)));
    p.restore();
}

}  // namespace

SymbolSwap::SymbolSwap(QWidget *viewer)
    : QObject(viewer), m_viewer(viewer),
      m_transition(new Transition(Timing::eased(Easing::easeInOut(), kSeconds), this))
{
    m_transition->setObjectName(QStringLiteral("symbolMotion"));
    connect(m_transition, &Transition::progressed, this, &SymbolSwap::changed);
    connect(m_transition, &Transition::ended, this, [this] {
        m_oldSymbol.clear();
        m_oldColor.reset();
    });
}

void SymbolSwap::set(const QString &symbol, std::optional<QColor> color, bool animate)
{
    // The same symbol and colour change nothing, so no changed() is emitted.
    if (symbol == m_symbol && color == m_color)
        return;
    const bool replaced = symbol != m_symbol;
    if (replaced) {
        m_oldSymbol = m_symbol;
        m_oldColor = m_color;
    }
    m_symbol = symbol;
    m_color = color;
    // When the previous symbol was empty there is nothing to fade from, so the new one appears at
    // once.
    if (replaced && animate && !m_oldSymbol.isEmpty())
        m_transition->play(m_viewer);
    else if (replaced)
        m_transition->finish();
    emit changed();
}

double SymbolSwap::oldScaleAt(double p) { return 1 - (1 - kSmallScale) * leaving(p); }
double SymbolSwap::oldOpacityAt(double p) { return 1 - leaving(p); }
double SymbolSwap::newScaleAt(double p) { return kSmallScale + (1 - kSmallScale) * arriving(p); }
double SymbolSwap::newOpacityAt(double p) { return arriving(p); }

void SymbolSwap::paint(QPainter &painter, const QRectF &box) const
{
    if (!m_transition->isMoving()) {
        paintSymbol(painter, m_symbol, m_color, box, 1, 1);
        return;
    }
    const double p = m_transition->value();
    paintSymbol(painter, m_oldSymbol, m_oldColor, box, oldScaleAt(p), oldOpacityAt(p));
    paintSymbol(painter, m_symbol, m_color, box, newScaleAt(p), newOpacityAt(p));
}
