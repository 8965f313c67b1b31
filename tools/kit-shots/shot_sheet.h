#pragma once

#include <QDir>
#include <QString>

class QWidget;

// Lays widgets on the app's dark background, lets their animations run to a moment, and saves PNGs.
class ShotSheet
{
public:
    explicit ShotSheet(const QDir &out) : m_out(out) {}

    // Shows content (taken over) in a frame of size, steps the animations by settleMs, saves name.png.
    bool save(const QString &name, QWidget *content, QSize size, int settleMs = 0);
    int failures() const { return m_failures; }
    int saved() const { return m_saved; }

private:
    QDir m_out;
    int m_failures = 0;
    int m_saved = 0;
};
