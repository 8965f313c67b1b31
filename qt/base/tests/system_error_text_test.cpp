/*
 * Starts three programs that cannot start and checks that SystemErrorText::startFailure gives the
 * expected Chinese text for each cause. It runs them once without and once with Qt's Chinese
 * translations installed, then checks errnoText for ENOSPC.
 */
#include "qt/base/qt_chinese.h"
#include "qt/base/system_error_text.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A program that fails to start is described in Chinese, with Qt's own translations in place or not
// (they turn some of Qt's wordings Chinese, but not into the table's texts).
class SystemErrorTextTest : public QObject
{
    Q_OBJECT

private slots:
    void startFailures()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto write = [&](const QString &name, const QByteArray &bytes, QFile::Permissions permissions) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            QVERIFY(file.setPermissions(permissions));
        };
        // The ELF magic followed by junk makes exec refuse the format.
        write(QStringLiteral("garbage"),
              "\x7f"
              "ELF garbage",
              QFile::ReadOwner | QFile::ExeOwner);
        // A script without execute permission makes exec fail on permission.
        write(QStringLiteral("locked"), "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner);

        // The "missing" path is never written, so its start fails because the file does not exist.
        const struct {
            QString program;
            QString text;
        } cases[] = {
            {dir.filePath(QStringLiteral("garbage")), QStringLiteral("不是可以执行的程序格式")},
            {dir.filePath(QStringLiteral("locked")), QStringLiteral("没有权限")},
            {dir.filePath(QStringLiteral("missing")), QStringLiteral("文件不存在")},
        };
        // The second pass installs the translations and reruns the same cases; the translations
        // then stay installed for the rest of the process.
        for (const bool translated : {false, true}) {
            if (translated)
                QVERIFY(QtChinese::install(*QCoreApplication::instance()));
            for (const auto &c : cases) {
                QProcess process;
                process.start(c.program, {});
                // Each start fails, which leaves the cause in the process's errorString for
                // startFailure to read.
                QVERIFY(!process.waitForStarted());
                QCOMPARE(SystemErrorText::startFailure(process), c.text);
            }
        }
        QCOMPARE(SystemErrorText::errnoText(ENOSPC), QStringLiteral("磁盘空间不足"));
    }
};

QTEST_GUILESS_MAIN(SystemErrorTextTest)
#include "system_error_text_test.moc"
