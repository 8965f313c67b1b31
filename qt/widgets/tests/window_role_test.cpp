// Windows are frames over accessibility; everything else keeps the interface it had.
#include "qt/widgets/window_role.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A program's own window class.
class OwnWindow : public QWidget
{
    Q_OBJECT
};

}  // namespace

class WindowRoleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WindowRole::install(); }

    void windowsAreFramesNamedByTheirTitle()
    {
        OwnWindow own;
        own.setWindowTitle(QStringLiteral("豆瓣采集"));
        QWidget plain;
        for (QWidget *w : {static_cast<QWidget *>(&own), &plain}) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            QCOMPARE(iface->role(), QAccessible::Window);
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(&own)->text(QAccessible::Name), QStringLiteral("豆瓣采集"));
    }

    // Parts made without a parent and asked about before they are placed (a name set at once) are no windows
    // once placed, and Qt's own widgets keep their roles.
    void partsMadeWithoutAParentAreNoFrames()
    {
        QWidget window;
        auto *part = new OwnWindow;
        auto *field = new QLineEdit;
        part->setAccessibleName(QStringLiteral("一行"));
        field->setAccessibleName(QStringLiteral("剧名"));
        QAccessibleInterface *partFace = QAccessible::queryAccessibleInterface(part);
        QAccessibleInterface *fieldFace = QAccessible::queryAccessibleInterface(field);
        QCOMPARE(fieldFace->role(), QAccessible::EditableText);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(part);
        layout->addWidget(field);
        QCOMPARE(QAccessible::queryAccessibleInterface(part), partFace);
        QCOMPARE(partFace->role(), QAccessible::Client);
        QCOMPARE(fieldFace->role(), QAccessible::EditableText);
        QVERIFY(fieldFace->textInterface() || fieldFace->editableTextInterface());
    }
};

QTEST_MAIN(WindowRoleTest)
#include "window_role_test.moc"
