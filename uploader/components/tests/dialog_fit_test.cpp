/*
 * Shows a warning box with each row's note as its informative text and lets DialogFit::message
 * size it. It then checks that the label holds the note in at most the row's number of lines. It
 * also checks that the label stays within thirty character widths, so neither a narrow column nor
 * an endlessly wide line passes.
 */
#include "uploader/components/dialog_fit.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <cmath>

// A question's note in Chinese breaks anywhere, and the box would make it a narrow column of many short lines.
class DialogFitTest : public QObject
{
    Q_OBJECT

private slots:
    void messageNotesReadInFewLines_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("lines");
        QTest::newRow("a sentence") << QStringLiteral("短短一句说明。") << 1;
        QTest::newRow("two lines' worth")
            << QStringLiteral("现在退出也不会丢：已经转好、已经上传的部分会保留，下次打开软件自动从断点接着做。") << 2;
        QTest::newRow("more")
            << QStringLiteral("只删除本机的记录，已经上传到服务器的视频不受影响。正在处理和排队的任务也不会被删除。"
                              "只删除本机的记录，已经上传到服务器的视频不受影响。")
            << 3;
    }
    void messageNotesReadInFewLines()
    {
        QFETCH(QString, note);
        QFETCH(int, lines);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Velmora Tavo"), QStringLiteral("还有 1 个视频正在处理"));
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(note);
        box.addButton(QStringLiteral("继续处理"), QMessageBox::AcceptRole);
        DialogFit::message(box);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Found by the object name that Qt's message box gives its informative label.
        auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(label);
        const QFontMetricsF fm(label->font());
        // The lines the note takes at the width it was given.
        const int shown = int(std::ceil(fm.horizontalAdvance(note) / label->contentsRect().width()));
        QVERIFY2(shown <= lines, qPrintable(QStringLiteral("%1 lines at %2").arg(shown).arg(label->width())));
        QVERIFY(label->width() <= 30 * fm.horizontalAdvance(QChar(0x4E2D)));
    }
};

QTEST_MAIN(DialogFitTest)
#include "dialog_fit_test.moc"
