#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <sys/mount.h>

namespace tavo::test {

// A small tmpfs mounted on a folder for one test, so the writes under it meet a real full disk; unmounted when
// it goes. mounted() is false where mounting is not allowed (not root, or a container without the right).
class SmallDisk
{
public:
    SmallDisk(const QString &folder, qint64 bytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tavo-test", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            options(bytes).constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted && ::umount(QFile::encodeName(m_folder).constData()) != 0)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }

    // Gives the disk another size, keeping what it holds.
    bool resize(qint64 bytes)
    {
        return ::mount("tavo-test", QFile::encodeName(m_folder).constData(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV,
                       options(bytes).constData()) == 0;
    }

    // Remounts it read-only (or writable again), keeping what it holds.
    bool setReadOnly(bool readOnly)
    {
        return ::mount("tavo-test", QFile::encodeName(m_folder).constData(), "tmpfs",
                       MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
    }

    // Takes the room that is left but `leave` bytes; true when it did.
    bool fill(qint64 leave = 0) const
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        return filler.resize(std::max<qint64>(0, filler.size() - leave));
    }
    void makeRoom() const { QFile::remove(fillerPath()); }
    QString fillerPath() const { return m_folder + QStringLiteral("/.filler"); }

private:
    static QByteArray options(qint64 bytes) { return "size=" + QByteArray::number(bytes) + ",mode=0755"; }

    QString m_folder;
    bool m_mounted = false;
};

}  // namespace tavo::test
