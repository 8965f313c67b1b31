#pragma once

#include <QWidget>
#include <array>

class LoopAnimation;

// The empty list's icon: a download symbol on a disc with three rings rippling outwards without end.
class PulsingIcon : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kHeight = 120;
    static constexpr double kDisc = 70;

    explicit PulsingIcon(QWidget *parent = nullptr);

    // Scale and opacity of ring i now.
    double ringScale(int i) const;
    double ringOpacity(int i) const;

    QSize sizeHint() const override { return QSize(int(kDisc), int(kHeight)); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintRings(QPainter &painter) const;

    std::array<LoopAnimation *, 3> m_rings{};
};
