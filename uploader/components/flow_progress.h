#pragma once

#include <QGradientStops>
#include <QWidget>

class QVariantAnimation;

// The thin capsule progress bar of the cards: a shimmering fill, or a sliding segment when indeterminate.
class FlowProgress : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kHeight = 6;

    // colors run from the leading to the trailing edge of the fill; empty means the accent gradient.
    FlowProgress(double value, bool indeterminate, QGradientStops colors = {}, QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    bool isIndeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool indeterminate);

    // The fill width now drawn, following value with a 0.35 s ease-out.
    double shownFillWidth() const;
    // Fill width for value in a bar of width: clamped to 0…1, never below the 6-point dot.
    static double fillWidth(double width, double value);
    // Leading edge and width of the indeterminate segment at t.
    static double segmentX(double width, double t);
    static double segmentWidth(double width) { return 0.3 * width; }

    QSize sizeHint() const override { return QSize(120, int(kHeight)); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double shownFraction() const;
    void paintShadow(QPainter &painter) const;
    QBrush fillBrush(const QRectF &rect) const;

    double m_value;
    bool m_indeterminate;
    QGradientStops m_colors;
    QVariantAnimation *m_width;
    double m_paintedWidth = -1;  // the fill width the last paint drew
};
