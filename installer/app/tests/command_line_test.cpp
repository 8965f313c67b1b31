// The real TavoInstaller's command line: help and usage errors are told in Chinese, and neither, nor a
// missing display, opens a window.
#include <QProcess>
#include <QTest>

// Runs the built installer as a child process for each row. It checks the exit code, standard
// output and standard error, and fails if the process does not end by itself.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutAWindow_data();
    void answersWithoutAWindow();
};

void CommandLineTest::answersWithoutAWindow_data()
{
    // The arguments the installer is started with.
    QTest::addColumn<QStringList>("args");
    // Where a window would go: none, an offscreen screen (where the old program opened its window) or
    // an X display that cannot be opened (where Qt ends the program with its own words).
    QTest::addColumn<QString>("display");
    // The expected exit code: 0 for help, 2 for a usage error, 1 for no display.
    QTest::addColumn<int>("code");
    // Fragments that must each appear in standard output; an empty list means standard output must
    // be empty.
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QString>("err");  // what standard error starts with
    const QStringList help{QStringLiteral("用法：TavoInstaller"), QStringLiteral("--dest 文件夹"),
                           QStringLiteral("--auto"), QStringLiteral("-payload 路径"), QStringLiteral("--help")};
    const QString noDisplay = QStringLiteral("找不到可以显示窗口的图形界面");
    const QString offscreen = QStringLiteral("offscreen");
    // It starts with ':', so it is put into DISPLAY rather than QT_QPA_PLATFORM.
    const QString unopenable = QStringLiteral(":65000");
    QTest::newRow("help, no display") << QStringList{"--help"} << QString() << 0 << help << QString();
    // -h counts as help even after other options.
    QTest::newRow("help among other options")
        << QStringList{"--auto", "-h", "--dest", "/srv"} << offscreen << 0 << help << QString();
    // Only the first unknown argument is named, followed by the usage text.
    QTest::newRow("unknown option") << QStringList{"--dest", "/srv", "--dst", "/x"} << offscreen << 2 << QStringList()
                                    << QStringLiteral("不认识的参数：--dst\n用法：TavoInstaller");
    QTest::newRow("stray word") << QStringList{"install"} << offscreen << 2 << QStringList()
                                << QStringLiteral("不认识的参数：install\n");
    // Qt's -platform and its value are passed over, and the usage error is reported before any
    // display check.
    QTest::newRow("Qt's own options pass") << QStringList{"-platform", "offscreen", "--bogus"} << QString() << 2
                                           << QStringList() << QStringLiteral("不认识的参数：--bogus\n");
    QTest::newRow("unknown option, display that cannot be opened")
        << QStringList{"--bogus"} << unopenable << 2 << QStringList() << QStringLiteral("不认识的参数：--bogus\n");
    QTest::newRow("unknown option after Qt's own")
        << QStringList{"-style=fusion", "--reverse", "-qwindowtitle", "x", "--bogus"} << unopenable << 2
        << QStringList() << QStringLiteral("不认识的参数：--bogus\n");
    // A --dest with no value after it is a usage error even alongside --auto.
    QTest::newRow("dest without its folder") << QStringList{"--auto", "--dest"} << unopenable << 2 << QStringList()
                                             << QStringLiteral("参数 --dest 后面少了文件夹\n用法：TavoInstaller");
    QTest::newRow("dest with an empty folder") << QStringList{"--dest", "", "--auto"} << offscreen << 2 << QStringList()
                                               << QStringLiteral("参数 --dest 后面的文件夹是空的\n");
    // A later --dest without a folder is caught even after a valid one.
    QTest::newRow("a later dest without its folder") << QStringList{"--dest", "/srv", "--dest"} << offscreen << 2
                                                     << QStringList() << QStringLiteral("参数 --dest 后面少了文件夹\n");
    QTest::newRow("payload without its path")
        << QStringList{"-payload"} << offscreen << 2 << QStringList() << QStringLiteral("参数 -payload 后面少了路径\n");
    QTest::newRow("no display") << QStringList{"--auto"} << QString() << 1 << QStringList() << noDisplay;
    // --dest takes the next word as its folder, so this --help is not help; with no display the
    // run ends with code 1.
    QTest::newRow("a folder named --help")
        << QStringList{"--dest", "--help"} << QString() << 1 << QStringList() << noDisplay;
}

void CommandLineTest::answersWithoutAWindow()
{
    QFETCH(QStringList, args);
    QFETCH(QString, display);
    QFETCH(int, code);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    // Every display variable is removed first, so only the row's display reaches the child.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // A value starting with ':' becomes DISPLAY, any other non-empty value becomes
    // QT_QPA_PLATFORM, and an empty value sets neither.
    if (display.startsWith(QLatin1Char(':')))
        env.insert(QStringLiteral("DISPLAY"), display);
    else if (!display.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), display);
    QProcess installer;
    installer.setProcessEnvironment(env);
    installer.start(QStringLiteral(TAVO_INSTALLER_BIN), args);
    // A window would wait for a person; the answer comes at once.
    QVERIFY2(installer.waitForFinished(30000), "the installer opened and stayed");
    const QString stdOut = QString::fromUtf8(installer.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(installer.readAllStandardError());
    // A normal exit rules out a crash or a kill before the exit code is compared.
    QCOMPARE(installer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(installer.exitCode(), code);
    for (const QString &part : out)
        QVERIFY2(stdOut.contains(part), qPrintable(stdOut));
    if (out.isEmpty())
        QCOMPARE(stdOut, QString());
    // An empty expectation means standard error must be empty; otherwise it only has to start with
    // the expected text.
    if (err.isEmpty()) {
        QCOMPARE(stdErr, QString());
    } else {
        QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
    }
    // The no-display message must be the only line on standard error.
    if (err.startsWith(QStringLiteral("找不到")))
        QCOMPARE(stdErr.count(QLatin1Char('\n')), 1);  // one line, nothing of Qt's own
    // Neither a Qt logging category nor a Qt message may reach standard error.
    QVERIFY2(!stdErr.contains(QLatin1String("qt.")) && !stdErr.contains(QLatin1String("Qt ")), qPrintable(stdErr));
}

// A guiless main, so the test process itself needs no display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
