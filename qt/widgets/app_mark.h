#pragma once

#include "qt/kit/lit_mask.h"

#include <QImage>
#include <QWidget>
#include <optional>

class OverflowEffect;

// The application logo, optionally inside a glass disc with a ring turning once every 6 s.
class AppMark : public QWidget
{
    Q_OBJECT

public:
    AppMark(double size, bool spinning, QWidget *parent = nullptr);

    // The process-wide logo, decided once: the bundle's logo.png, else the file named by TAVO_LOGO, else none.
    static const std::optional<QImage> &image();
    // The decision itself: a bundle file that exists is used or fails on its own, without trying envPath.
    static std::optional<QImage> loadImage(const QString &bundleLogoPath, const std::optional<QString> &envPath);
    // Where the bundle keeps its resources' logo.png.
    static QString bundleLogoPath();

    QSize sizeHint() const override;
    // Side of the square the mark occupies for a given logo presence.
    static double extent(double size, bool spinning, bool hasImage);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintShadow(QPainter &painter) const;
    void drawLogo(QPainter &painter) const;
    QRectF imageRect() const;

    double m_size;
    bool m_spinning;
    long long m_slot = -1;
    LitMask m_ring;  // the turning ring
};
