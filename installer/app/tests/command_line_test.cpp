// The real TavoInstaller's command line: help and usage errors are told in Chinese, and neither, nor a
// missing display, opens a window.
#include <QProcess>
#include <QTest>

class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutAWindow_data();
    void answersWithoutAWindow();
};

void CommandLineTest::answersWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("display");  // an offscreen screen, where the old program opened its window
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QString>("err");  // what standard error starts with
    const QStringList help{QStringLiteral("用法：TavoInstaller"), QStringLiteral("--dest 文件夹"),
                           QStringLiteral("--auto"), QStringLiteral("-payload 路径"), QStringLiteral("--help")};
    const QString noDisplay = QStringLiteral("找不到可以显示窗口的图形界面");
    QTest::newRow("help, no display") << QStringList{"--help"} << false << 0 << help << QString();
    QTest::newRow("help among other options")
        << QStringList{"--auto", "-h", "--dest", "/srv"} << true << 0 << help << QString();
    QTest::newRow("unknown option") << QStringList{"--dest", "/srv", "--dst", "/x"} << true << 2 << QStringList()
                                    << QStringLiteral("不认识的参数：--dst\n用法：TavoInstaller");
    QTest::newRow("stray word") << QStringList{"install"} << true << 2 << QStringList()
                                << QStringLiteral("不认识的参数：install\n");
    QTest::newRow("Qt's own options pass") << QStringList{"-platform", "offscreen", "--bogus"} << false << 2
                                           << QStringList() << QStringLiteral("不认识的参数：--bogus\n");
    QTest::newRow("no display") << QStringList{"--auto"} << false << 1 << QStringList() << noDisplay;
    QTest::newRow("a folder named --help")
        << QStringList{"--dest", "--help"} << false << 1 << QStringList() << noDisplay;
}

void CommandLineTest::answersWithoutAWindow()
{
    QFETCH(QStringList, args);
    QFETCH(bool, display);
    QFETCH(int, code);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess installer;
    installer.setProcessEnvironment(env);
    installer.start(QStringLiteral(TAVO_INSTALLER_BIN), args);
    // A window would wait for a person; the answer comes at once.
    QVERIFY2(installer.waitForFinished(30000), "the installer opened and stayed");
    const QString stdOut = QString::fromUtf8(installer.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(installer.readAllStandardError());
    QCOMPARE(installer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(installer.exitCode(), code);
    for (const QString &part : out)
        QVERIFY2(stdOut.contains(part), qPrintable(stdOut));
    if (out.isEmpty())
        QCOMPARE(stdOut, QString());
    if (err.isEmpty()) {
        QCOMPARE(stdErr, QString());
    } else {
        QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
    }
    if (err.startsWith(QStringLiteral("找不到")))
        QCOMPARE(stdErr.count(QLatin1Char('\n')), 1);  // one line, nothing of Qt's own
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
