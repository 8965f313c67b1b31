// render-logo <in.svg> <out.png> <side>: the bundle's logo as a picture.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

int main(int argc, char **argv)
{
    // Set before the application is made, so rendering needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Exit 2 for a wrong argument count, 1 for an invalid SVG, a bad side or a failed save.
    if (argc != 4)
        return 2;
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    // A non-numeric side reads as 0 and is refused below.
    const int side = QString::fromLatin1(argv[3]).toInt();
    if (!svg.isValid() || side <= 0)
        return 1;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The SVG is drawn scaled to the whole square, leaving transparency wherever it draws nothing.
    svg.render(&painter);
    painter.end();
    return image.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
