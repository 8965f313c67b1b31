#include "bench/idle/shots.h"

#include "bench/idle/pause.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace Shots {

void save(XScreen &screen, const QString &folder, const QString &name, XScreen::Window window)
{
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QRect g = screen.geometry(window);
    screen.grab(g).save(QDir(folder).filePath(name + QStringLiteral(".png")));
    // A motion strip: four moments a quarter of a second apart, at half size.
    QImage strip(g.width() / 2, 4 * (g.height() / 2), QImage::Format_RGB32);
    QPainter p(&strip);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            Pause::forMs(250);
        p.drawImage(QRect(0, i * (g.height() / 2), g.width() / 2, g.height() / 2), screen.grab(g));
    }
    p.end();
    strip.save(QDir(folder).filePath(name + QStringLiteral("-motion.png")));
}

}  // namespace Shots
