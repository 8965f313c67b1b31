/*
 * Drives FilePicker::choose through the real dialog. TempHome points HOME, XDG_CONFIG_HOME and
 * QSettings' user path at a fresh temporary folder, so the panel's stored state starts empty in
 * each case. choose blocks in the modal panel, so onPanel queues a callback that waits for the
 * modal widget and runs the case's checks on it. It then always queues a reject, so choose returns
 * even when a check fails.
 */
#include "qt/base/qt_chinese.h"
#include "uploader/components/file_picker.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace {

// A fresh HOME for one case; the dialog keeps its state in a settings file there too.
class TempHome
{
public:
    TempHome()
    {
        // qputenv, not setenv: QtTest's watchdog thread reads the environment under Qt's lock.
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8() + "/config");
        // Points QSettings' native user path at the same config folder that XDG_CONFIG_HOME names.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path() + QStringLiteral("/config"));
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Runs `use` on the panel once it is up; whatever goes wrong there, the panel then closes, so the test ends.
void onPanel(const std::function<void(QWidget &)> &use)
{
    // A zero timer fires once choose's modal loop is spinning; QTRY_VERIFY keeps processing events
    // until the panel is the active modal widget.
    QTimer::singleShot(0, [use] {
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = QApplication::activeModalWidget()));
        // The guard runs on any return from use, including the early one a failed QVERIFY makes,
        // and queues reject so it acts after use has returned.
        auto closeIfOpen = qScopeGuard([dialog] { QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection); });
        use(*dialog);
    });
}

}  // namespace

// The files-and-folders panel as people use it: names typed into its name field, then its button.
class FilePickerTest : public QObject
{
    Q_OBJECT

private slots:
    void typedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // The panel shows the home folder; a full path names a file in another folder.
        QTest::newRow("full path") << QStringLiteral("~/clips/sample.mp4") << QStringList{"clips/sample.mp4"};
        // Quoted names pick several files, and the result keeps the typed order, b before a.
        QTest::newRow("two names, in the order given")
            << QStringLiteral("\"b.mp4\" \"a.mp4\"") << QStringList{"b.mp4", "a.mp4"};
        QTest::newRow("a folder") << QStringLiteral("~/clips") << QStringList{"clips"};
    }
    void typedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        TempHome home;
        QDir().mkpath(home.path() + QStringLiteral("/clips"));
        // A sample.mp4 also sits in home itself, so the full-path row shows the typed folder is
        // used and not the shown one.
        for (const char *name : {"clips/sample.mp4", "a.mp4", "b.mp4", "sample.mp4"}) {
            QFile file(home.path() + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        bool typedIn = false;
        onPanel([&](QWidget &dialog) {
            auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            QVERIFY(field && buttons);
            // Typed as a person types: into the focused field.
            QApplication::setActiveWindow(&dialog);
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
            QTest::keyClicks(field, typed);
            QCOMPARE(field->text(), typed);
            typedIn = true;
            QPushButton *add = buttons->button(QDialogButtonBox::Open);
            QVERIFY(add);
            // Both the text and the enabled state are awaited, as the panel may update its button
            // only after the typing.
            QTRY_COMPARE(add->text(), QStringLiteral("添加"));
            QTRY_VERIFY(add->isEnabled());
            add->click();
        });
        QWidget parent;
        FilePicker::Ask ask;
        ask.mode = FilePicker::Mode::FilesAndFolders;
        ask.acceptText = QStringLiteral("添加");
        ask.nameFilters = {QStringLiteral("视频 (*.mp4)"), QStringLiteral("全部文件 (*)")};
        ask.folder = QDir::homePath();
        const auto chosen = FilePicker().choose(&parent, ask);
        QVERIFY(typedIn);
        QVERIFY(chosen);
        QStringList expectedPaths;
        // choose gives absolute paths, so each expected name is prefixed with the temporary home.
        for (const QString &name : expected)
            expectedPaths << home.path() + QLatin1Char('/') + name;
        QCOMPARE(*chosen, expectedPaths);
    }

    // Every panel opens large enough for its side bar and its four columns: the dates are not cut and the
    // columns fit the list.
    void panelsFitTheirColumns_data()
    {
        QTest::addColumn<FilePicker::Mode>("mode");
        QTest::newRow("folder") << FilePicker::Mode::Folder;
        QTest::newRow("file") << FilePicker::Mode::File;
        QTest::newRow("files and folders") << FilePicker::Mode::FilesAndFolders;
    }
    void panelsFitTheirColumns()
    {
        QFETCH(FilePicker::Mode, mode);
        TempHome home;
        QDir().mkpath(home.path() + QStringLiteral("/clips"));
        QFile file(home.path() + QStringLiteral("/a.mp4"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        bool seen = false;
        onPanel([&](QWidget &dialog) {
            auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
            auto *sidebar = dialog.findChild<QWidget *>(QStringLiteral("sidebar"));
            QVERIFY(view && sidebar);
            // Waits until the list has at least one row before measuring.
            QTRY_VERIFY(view->model()->rowCount(view->rootIndex()) >= 1);
            // The bounds are a panel at least 700 wide, a side bar of 180, column 3 (the date) its
            // text plus 12 pixels, a name column of 150, and all columns within the viewport.
            QVERIFY2(dialog.width() >= 700, qPrintable(QString::number(dialog.width())));
            QVERIFY(sidebar->width() >= 180);
            const QString date = view->model()->index(0, 3, view->rootIndex()).data().toString();
            QVERIFY(!date.isEmpty());
            QVERIFY2(view->header()->sectionSize(3) >= view->fontMetrics().horizontalAdvance(date) + 12,
                     qPrintable(date));
            QVERIFY(view->header()->length() <= view->viewport()->width());
            QVERIFY(view->header()->sectionSize(0) >= 150);
            seen = true;
        });
        QWidget parent;
        FilePicker::Ask ask;
        ask.mode = mode;
        ask.acceptText = QStringLiteral("选择");
        ask.folder = home.path();
        FilePicker().choose(&parent, ask);
        QVERIFY(seen);
    }

    // The panel's file list speaks Chinese under the C locale too: the type of a folder, sizes and dates.
    void fileListInChinese_data()
    {
        QTest::addColumn<FilePicker::Mode>("mode");
        QTest::newRow("file") << FilePicker::Mode::File;
        QTest::newRow("files and folders") << FilePicker::Mode::FilesAndFolders;
    }
    void fileListInChinese()
    {
        QFETCH(FilePicker::Mode, mode);
        TempHome home;
        QVERIFY(QtChinese::install(*qApp));
        QDir().mkpath(home.path() + QStringLiteral("/clips"));
        QFile file(home.path() + QStringLiteral("/a.mp4"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two bytes, so the size cell should read "2 字节".
        file.write("ab");
        file.close();
        const QDateTime modified = QFileInfo(file).lastModified();

        QHash<QString, QStringList> rows;
        onPanel([&](QWidget &dialog) {
            auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(view && view->model());
            // Exactly the two entries made here: the folder clips and a.mp4.
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 2);
            for (int row = 0; row < 2; ++row) {
                QStringList texts;
                for (int column = 0; column < 4; ++column)
                    texts << view->model()->index(row, column, view->rootIndex()).data().toString();
                // The first column, the name, becomes the key; size, type and date remain.
                rows.insert(texts.takeFirst(), texts);
            }
        });
        FilePicker::Ask ask;
        ask.mode = mode;
        ask.folder = home.path();
        // onPanel rejects the panel after reading it, so choose returns nothing.
        QVERIFY(!FilePicker().choose(nullptr, ask));

        // The expected date uses the Chinese (China) short format, and the slash check pins it to
        // a form with slashes.
        const QString date = QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat);
        QVERIFY(date.contains(QLatin1Char('/')));
        // A folder has an empty size cell.
        QCOMPARE(rows.value(QStringLiteral("clips")), (QStringList{QString(), QStringLiteral("文件夹"), date}));
        QCOMPARE(rows.value(QStringLiteral("a.mp4")),
                 (QStringList{QStringLiteral("2 字节"), QStringLiteral("MPEG-4 视频"), date}));
    }
};

QTEST_MAIN(FilePickerTest)
#include "file_picker_test.moc"
