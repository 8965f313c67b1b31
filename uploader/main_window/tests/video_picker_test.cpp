/*
 * Runs the real add dialog behind DialogVideoPicker for each data row, in a TestHome folder
 * holding a clips folder and four empty files. A zero-delay timer types the row's text into the
 * dialog's name field and presses 添加. The test then checks that choose returns the URLs of exactly
 * the expected paths, in order.
 */
#include "uploader/core/desktop/testing/test_home.h"
#include "uploader/main_window/video_picker.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using tavo::test::TestHome;

// The add panel as people use it: names typed into its name field, then 添加.
class VideoPickerTest : public QObject
{
    Q_OBJECT

private slots:
    void typedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // The panel shows the home folder; a full path names a file in another folder.
        QTest::newRow("full path") << QStringLiteral("~/clips/sample.mp4") << QStringList{"clips/sample.mp4"};
        QTest::newRow("two names, in the order given")
            << QStringLiteral("\"b.mp4\" \"a.mp4\"") << QStringList{"b.mp4", "a.mp4"};
        QTest::newRow("a folder") << QStringLiteral("~/clips") << QStringList{"clips"};
    }
    void typedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        TestHome home;
        QDir().mkpath(home.path() + QStringLiteral("/clips"));
        // Every name a row can choose must exist: accept only returns the typed paths when each
        // one is on disk. Otherwise the base dialog takes over, and choose would end in the
        // guard's reject.
        for (const char *name : {"clips/sample.mp4", "a.mp4", "b.mp4", "sample.mp4"}) {
            QFile file(home.path() + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        bool typedIn = false;
        // choose blocks inside the dialog's own event loop, so the typing has to be queued
        // beforehand. It runs once that loop is turning and the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget *dialog = nullptr;
            QTRY_VERIFY((dialog = QApplication::activeModalWidget()));
            // Whatever goes wrong below, the dialog closes, so the test ends.
            auto closeIfOpen =
                qScopeGuard([dialog] { QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection); });
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            QVERIFY(field && buttons);
            // Typed as a person types: into the focused field.
            QApplication::setActiveWindow(dialog);
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
            // This checks that the keystrokes reached the field unchanged, quotes and "~"
            // included, before anything is accepted.
            QTest::keyClicks(field, typed);
            QCOMPARE(field->text(), typed);
            typedIn = true;
            QPushButton *add = buttons->button(QDialogButtonBox::Open);
            QVERIFY(add);
            // While the field names a folder, as in the "~/clips" row, Qt renames the button
            // "Open". The dialog's queued handler then puts 添加 back, so the test waits for that.
            QTRY_COMPARE(add->text(), QStringLiteral("添加"));
            QTRY_VERIFY(add->isEnabled());
            add->click();
        });
        QWidget parent;
        // Returns after the click accepts, or after the guard's reject, which gives nullopt.
        const auto chosen = DialogVideoPicker().choose(&parent);
        QVERIFY(typedIn);
        QVERIFY(chosen);
        QStringList expectedUrls;
        for (const QString &name : expected)
            expectedUrls << QUrl::fromLocalFile(home.path() + QLatin1Char('/') + name).toString();
        QStringList chosenUrls;
        for (const QUrl &url : *chosen)
            chosenUrls << url.toString();
        // The URLs are compared as ordered lists, so the row with "b.mp4" before "a.mp4" fails if
        // the order is changed.
        QCOMPARE(chosenUrls, expectedUrls);
    }
};

QTEST_MAIN(VideoPickerTest)
#include "video_picker_test.moc"
