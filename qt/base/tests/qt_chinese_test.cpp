/*
 * Checks that QtChinese::install turns Qt's standard button and file-dialog texts Chinese, using a
 * button made before the call as the English baseline.
 */
#include "qt/base/qt_chinese.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// Qt's own dialogs speak Chinese once the translations are in.
class QtChineseTest : public QObject
{
    Q_OBJECT

private slots:
    void standardTexts()
    {
        QDialogButtonBox before(QDialogButtonBox::Cancel);
        // The text is still English before install, so the Chinese text below must come from
        // install.
        QCOMPARE(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

        QVERIFY(QtChinese::install(*qApp));
        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
        QVERIFY2(buttons.button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("取消")),
                 qPrintable(buttons.button(QDialogButtonBox::Cancel)->text()));

        QFileDialog dialog;
        // Qt's own dialog is used, not the platform's, so its labels come from Qt's translations.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn);
        QVERIFY2(!lookIn->text().contains(QStringLiteral("Look in")), qPrintable(lookIn->text()));
        // translate looks the string up directly in the installed translations, whatever the
        // dialog shows.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:").contains(QStringLiteral("文件")), true);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(QtChineseTest)
#include "qt_chinese_test.moc"
