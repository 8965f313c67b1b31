/*
 * Renders a widget onto a frame painted with the theme background and advances animations by hand.
 * It then grabs the frame and writes it as name.png in the output folder, counting saves and
 * failures for the caller.
 */
#include "tools/kit-shots/shot_sheet.h"

#include "uploader/kit/tests/manual_animation_driver.h"
#include "uploader/kit/theme.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTextStream>
#include <QWidget>
#include <memory>

using tavo::test::ManualAnimationDriver;

namespace {

class Backing : public QWidget
{
protected:
    // Fills with the theme background, so transparent parts of the content show the app's colour
    // in the shot.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::bg()); }
};

}  // namespace

bool ShotSheet::save(const QString &name, QWidget *content, QSize size, int settleMs)
{
    auto frame = std::make_unique<Backing>();
    frame->resize(size);
    // Reparenting gives content to frame, so it is deleted with the frame when save returns,
    // whether or not the write succeeds.
    content->setParent(frame.get());
    content->setGeometry(0, 0, size.width(), size.height());
    frame->show();
    // Steps animations by settleMs before the grab, so the image shows them at that moment.
    ManualAnimationDriver().step(settleMs);
    const QImage image = frame->grab().toImage();
    const QString path = m_out.filePath(name + QStringLiteral(".png"));
    // A null grab and a failed write both count as one failure.
    if (image.isNull() || !image.save(path)) {
        QTextStream(stderr) << "kit-shots: cannot write " << path << "\n";
        ++m_failures;
        return false;
    }
    ++m_saved;
    return true;
}
