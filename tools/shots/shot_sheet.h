#pragma once

#include <QDir>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// Saves PNG pictures of widgets into one folder for review. Each picture is taken once the widget has
// settled for a while: on the stepped clock (every Qt animation, and so the kit's frame clock, moves
// only by hand, so a picture is the same each run) or on the real one, where a web engine paints by
// itself and animations must keep running for a person trying the window.
class ShotSheet
{
public:
    enum class Clock { Stepped, Real };

    // tool names the messages; the stepped clock is installed here, before the first widget moves.
    explicit ShotSheet(QString tool, Clock clock = Clock::Stepped);

    // Takes the folder from the command line "<tool> <folder>" and makes it. Returns 0, or the exit
    // status after saying why not: 2 for a wrong command line, 1 for a folder that cannot be made.
    int open(const QStringList &arguments);
    // Makes folder and writes there; false after saying why not.
    bool useFolder(const QString &folder);
    // The folder the pictures go to.
    QDir folder() const { return m_out; }

    // Shows content (taken over) in a frame of size on the app's dark background, lets it settle for
    // settleMs, saves name.png and drops the frame.
    bool save(const QString &name, QWidget *content, QSize size, int settleMs = 0);
    // Lets widget, shown where it is, settle for settleMs and saves name.png.
    bool grab(const QString &name, QWidget *widget, int settleMs);
    // Lets time pass by ms on the sheet's clock, with events handled.
    void settle(int ms);

    // Says how many pictures went where; the exit status (1 when one could not be saved).
    int finish() const;

private:
    QString m_tool;
    Clock m_clock;
    QDir m_out;
    int m_saved = 0;
    int m_failures = 0;
};
