#pragma once

#include "qt/kit/lit_mask.h"

#include <QGradient>
#include <QWidget>
#include <optional>
#include <utility>

// A heavy title with an amber glint sweeping across it every 3.2 s.
class ShineText : public QWidget
{
    Q_OBJECT

public:
    ShineText(const QString &text, double size, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QSize sizeHint() const override;

    // Glint position: runs from 0 to 1.6 every 3.2 s.
    static double glint(double t);
    // The five stops as the formula gives them, unordered and possibly outside 0…1.
    static QGradientStops rawStops(double t);
    // The stretch of the text, as fractions of its width, that the glint colours at t (empty when none).
    static std::pair<double, double> glintSpan(double t);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF textBox() const;
    QRect spanRect(double t) const;
    void onFrame(double t);

    QString m_text;
    double m_size;
    void forgetShape();

    mutable std::optional<QSizeF> m_textSize;  // the text's advance and height in its font
    LitMask m_mask;                            // the text's coverage, where it stands in the widget
    double m_t;                                // the moment shown; NaN before the first frame
};
