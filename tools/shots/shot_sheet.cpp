/*
 * Saves named PNG pictures of widgets into one folder. open or useFolder makes the folder. save
 * and grab let time pass through settle, then grab the widget and count each save or failure,
 * which finish reports. With the stepped clock, the constructor installs the manual animation
 * driver before any widget moves; settle either steps that driver or runs the real event loop.
 */
#include "tools/shots/shot_sheet.h"

#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/theme.h"
#include "tools/shots/settle.h"

#include <QCoreApplication>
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
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::bg()); }
};

}  // namespace

ShotSheet::ShotSheet(QString tool, Clock clock) : m_tool(std::move(tool)), m_clock(clock)
{
    if (m_clock == Clock::Stepped)
        ManualAnimationDriver();
}

int ShotSheet::open(const QStringList &arguments)
{
    // The first argument is the program itself, so exactly one folder makes two.
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: " << m_tool << " <output folder>\n";
        return 2;
    }
    return useFolder(arguments.at(1)) ? 0 : 1;
}

bool ShotSheet::useFolder(const QString &folder)
{
    m_out = QDir(folder);
    if (m_out.mkpath(QStringLiteral(".")))
        return true;
    QTextStream(stderr) << m_tool << ": cannot create " << m_out.path() << "\n";
    return false;
}

void ShotSheet::settle(int ms)
{
    if (m_clock == Clock::Real) {
        // The predicate never holds, so the loop runs for the whole ms.
        runUntil([] { return false; }, ms);
        return;
    }
    ManualAnimationDriver().step(ms);
    // Events are handled after the step so that repaints caused by the stepped animations land
    // before the grab.
    QCoreApplication::processEvents();
}

bool ShotSheet::save(const QString &name, QWidget *content, QSize size, int settleMs)
{
    // The frame owns the reparented content and deletes it when the frame goes out of scope on
    // return.
    auto frame = std::make_unique<Backing>();
    frame->resize(size);
    content->setParent(frame.get());
    content->setGeometry(0, 0, size.width(), size.height());
    frame->show();
    return grab(name, frame.get(), settleMs);
}

bool ShotSheet::grab(const QString &name, QWidget *widget, int settleMs)
{
    settle(settleMs);
    const QImage image = widget->grab().toImage();
    const QString path = m_out.filePath(name + QStringLiteral(".png"));
    // A null grab and a failed write both count as one failure.
    if (image.isNull() || !image.save(path)) {
        QTextStream(stderr) << m_tool << ": cannot write " << path << "\n";
        ++m_failures;
        return false;
    }
    ++m_saved;
    return true;
}

int ShotSheet::finish() const
{
    QTextStream(stdout) << m_tool << ": " << m_saved << " pictures in " << m_out.absolutePath() << "\n";
    return m_failures == 0 ? 0 : 1;
}
