/*
 * Wraps a kit symbol in a QIcon whose engine draws it with IconSet at whatever size Qt asks for,
 * in one colour, with its alpha scaled down in the Disabled mode. Each pixmap is painted fresh
 * into a transparent buffer sized for the device pixel ratio, and the State argument is ignored.
 */
#include "qt/kit/symbol_icon.h"

#include "qt/kit/icon_set.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {

// Disabled controls show their symbol at this share of its opacity.
constexpr double kDisabledOpacity = 0.35;

class SymbolIconEngine : public QIconEngine
{
public:
    SymbolIconEngine(QString symbol, QColor color) : m_symbol(std::move(symbol)), m_color(std::move(color)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * kDisabledOpacity);
        IconSet::paint(*painter, m_symbol, QRectF(rect), color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The buffer holds size × scale device pixels while painting uses logical coordinates: at
        // scale 2, a 16×16 request gives a 32×32 pixmap drawn through a 16×16 rect.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_symbol, m_color); }
    QString key() const override { return QStringLiteral("tavo-symbol"); }

private:
    QString m_symbol;
    QColor m_color;
};

}  // namespace

namespace SymbolIcon {

QIcon make(const QString &symbol, const QColor &color) { return QIcon(new SymbolIconEngine(symbol, color)); }

}  // namespace SymbolIcon
