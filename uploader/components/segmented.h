#pragma once

#include <QList>
#include <QPair>
#include <QWidget>
#include <optional>

class QVariantAnimation;
class SpringAnimation;

// A glass capsule with a glass thumb that the user clicks or drags between a few string values. The thumb
// follows the pointer with a springy lag, rubber-bands past the ends, ticks the haptics on every segment it
// enters, and settles where released. Only the release writes the selection.
class Segmented : public QWidget
{
    Q_OBJECT

public:
    using Item = QPair<QString, QString>;  // value, title
    static constexpr double kHeight = 32;
    static constexpr double kInset = 3;

    Segmented(const QString &selection, const QList<Item> &items, QWidget *parent = nullptr);

    QString selection() const { return m_selection; }
    // Sets the bound value from outside; the thumb springs to it. Emits nothing.
    void setSelection(const QString &value);
    const QList<Item> &items() const { return m_items; }
    int index() const;

    std::optional<double> dragX() const { return m_dragX; }
    bool isPressed() const { return m_pressed; }
    int lastIndex() const { return m_lastIndex; }
    // The thumb as drawn now (centre x, stretch, press amount), following its springs.
    double thumbCentre() const;
    double thumbStretch() const;
    double pressAmount() const;
    // The segment whose title is highlighted.
    int currentSegment() const;

    static double segmentWidth(double width, int count);
    static double restCentre(double width, int count, int index);
    static int segmentAt(double x, double width, int count);
    static double rubberBand(double x, double width, int count);
    static double stretch(double x, double centre, double segment);

    QSize sizeHint() const override;

signals:
    // The release wrote value into the selection (also when it was already selected).
    void selectionWritten(const QString &value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool usable() const;
    void dragChanged(double x);
    void dragEnded(double x);
    void settleThumb(double response, double damping);
    void retitle();
    void paintBody(QPainter &painter) const;
    QRectF thumbRect() const;

    QString m_selection;
    QList<Item> m_items;
    std::optional<double> m_dragX;
    bool m_pressed = false;
    bool m_tracking = false;
    int m_lastIndex = -1;
    SpringAnimation *m_x;
    SpringAnimation *m_stretch;
    SpringAnimation *m_press;
    QList<double> m_titleFrom;
    QList<double> m_titleTo;
    QVariantAnimation *m_titles;
};
