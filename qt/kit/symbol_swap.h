#pragma once

#include "qt/kit/transition.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <optional>

class QPainter;
class QRectF;
class QWidget;

// A symbol that changes with the replace transition: the old one shrinks and fades out while the new one grows
// in from small and fades in, overlapping in the middle. The widget showing it paints it (paint()) and repaints
// on changed(). A change of colour alone shows at once.
class SymbolSwap : public QObject
{
    Q_OBJECT

public:
    static constexpr double kSmallScale = 0.5;
    static constexpr double kSeconds = 0.3;

    // viewer: the widget that shows the symbol, whose sight the motion follows.
    explicit SymbolSwap(QWidget *viewer);

    QString symbol() const { return m_symbol; }
    // None: the accent gradient.
    std::optional<QColor> color() const { return m_color; }
    QString outgoingSymbol() const { return m_oldSymbol; }
    // Changes the symbol; without animate, or while nobody sees the viewer, at once.
    void set(const QString &symbol, std::optional<QColor> color, bool animate);
    // Draws the symbol (or both, while they swap) fitted into box.
    void paint(QPainter &painter, const QRectF &box) const;

    // Scale and opacity of the old and the new symbol at progress p.
    static double oldScaleAt(double p);
    static double oldOpacityAt(double p);
    static double newScaleAt(double p);
    static double newOpacityAt(double p);

signals:
    void changed();

private:
    QWidget *m_viewer;
    Transition *m_transition;
    QString m_symbol;
    std::optional<QColor> m_color;
    QString m_oldSymbol;
    std::optional<QColor> m_oldColor;
};
