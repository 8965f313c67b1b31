// Every control of the screens can be reached by keyboard and is named over accessibility.
#include "qt/kit/testing/named_child.h"
#include "qt/kit/testing/nameless_focus.h"
#include "uploader/components/segmented_choice.h"
#include "uploader/components/stepper.h"
#include "uploader/core/testing/model_fixture.h"
#include "uploader/views/login_view.h"
#include "uploader/views/settings_pane.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QTest>

using namespace tavo::test;

namespace {

// Only these roles count as controls; labels, groupings and panes are walked through but not
// listed.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox: return true;
    default: return false;
    }
}

// Names of every visible control under iface, as "role|name"; unnamed ones as "role|".
void collect(QAccessibleInterface *iface, QStringList &out)
{
    // An invisible node prunes its whole subtree, so controls inside hidden parts of a screen are
    // neither required nor checked.
    if (!iface || iface->state().invisible)
        return;
    if (isControl(iface->role()))
        out << QStringLiteral("%1|%2").arg(int(iface->role())).arg(iface->text(QAccessible::Name));
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), out);
}

QStringList controls(QWidget *w)
{
    QStringList out;
    collect(QAccessible::queryAccessibleInterface(w), out);
    return out;
}

QStringList unnamed(const QStringList &controls)
{
    QStringList out;
    for (const QString &c : controls)
        if (c.endsWith(QLatin1Char('|')))
            out << c;
    return out;
}

// Builds the same "role|name" string as collect, so expected entries can be checked with contains.
QString entry(QAccessible::Role role, const QString &name) { return QStringLiteral("%1|%2").arg(int(role)).arg(name); }

}  // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void loginControlsCarryTheirPrompts()
    {
        ModelFixture f;
        auto model = f.start({}, {});
        LoginView view(model.get());
        view.resize(900, 600);
        view.show();
        // Waiting for exposure makes the invisible state reflect what is actually on screen before
        // the tree is walked.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QStringList found = controls(&view);
        QVERIFY2(unnamed(found).isEmpty(), qPrintable(found.join(QLatin1Char(' '))));
        QVERIFY(found.contains(entry(QAccessible::EditableText, QStringLiteral("服务器地址"))));
        QVERIFY(found.contains(entry(QAccessible::EditableText, QStringLiteral("用户名"))));
        QVERIFY(found.contains(entry(QAccessible::EditableText, QStringLiteral("密码"))));
        QVERIFY(found.contains(entry(QAccessible::PushButton, QStringLiteral("登录"))));
    }

    void settingsControlsAreNamedAndFocusable()
    {
        ModelFixture f;
        auto model = f.restored();
        // Waits until the config has loaded, so controls that depend on it are present when the
        // pane is built.
        QTRY_VERIFY(model->config().has_value());
        JobOptions o = model->options();
        // A series title makes sync reveal the series rows, so their steppers are part of the
        // walk.
        o.seriesTitle = QStringLiteral("山海");
        model->setOptions(o);
        // Enabled before the pane is built; the field named 这台电脑的名字 is then expected among the
        // visible controls.
        model->remote()->setEnabled(true);
        SettingsPane pane(model.get());
        // A tall pane so the whole options column is laid out at once.
        pane.resize(262, 1400);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const QStringList found = controls(&pane);
        QVERIFY2(unnamed(found).isEmpty(), qPrintable(found.join(QLatin1Char(' '))));
        // Pickers read out their choice as their name; the section title labels them.
        for (QComboBox *picker : {namedChild<QComboBox>(&pane, QStringLiteral("categoryPicker")),
                                  namedChild<QComboBox>(&pane, QStringLiteral("presetPicker"))}) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(picker);
            const auto labels = iface->relations(QAccessible::Label);
            // Exactly one label relation: the section title set as buddy by group, whose text
            // equals the picker's accessible name.
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.constFirst().first->text(QAccessible::Name), picker->accessibleName());
        }
        QVERIFY(found.contains(entry(QAccessible::RadioButton, QStringLiteral("原画质"))));
        QVERIFY(found.contains(entry(QAccessible::PushButton, QStringLiteral("退出登录"))));
        QVERIFY(found.contains(entry(QAccessible::EditableText, QStringLiteral("这台电脑的名字"))));
        // The stepper is read out by its label; concurrency 1 gives 1 个任务 from sync.
        QVERIFY(found.contains(entry(QAccessible::SpinBox, QStringLiteral("1 个任务"))));
        // Whatever takes the focus by Tab (the options' scroll area too) says what it is.
        const QStringList nameless = namelessFocusable(&pane);
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QLatin1Char(' '))));
        for (QWidget *w : {static_cast<QWidget *>(namedChild<SegmentedChoice>(&pane, QStringLiteral("profileChoice"))),
                           static_cast<QWidget *>(namedChild<Stepper>(&pane, QStringLiteral("seasonStepper"))),
                           static_cast<QWidget *>(namedChild<Stepper>(&pane, QStringLiteral("concurrencyStepper")))})
            QVERIFY(w->focusPolicy() & Qt::TabFocus);
    }

    void segmentsArePressableRadioButtons()
    {
        ModelFixture f;
        auto model = f.restored();
        SettingsPane pane(model.get());
        pane.show();
        QAccessibleInterface *group =
            QAccessible::queryAccessibleInterface(namedChild<SegmentedChoice>(&pane, QStringLiteral("profileChoice")));
        QCOMPARE(group->text(QAccessible::Name), QStringLiteral("转码方式"));
        QCOMPARE(group->childCount(), 2);
        QAccessibleInterface *original = group->child(1);
        QCOMPARE(original->text(QAccessible::Name), QStringLiteral("原画质"));
        // Segment 0 (default) starts checked, since the restored options use the default profile.
        QVERIFY(group->child(0)->state().checked);
        QVERIFY(!original->state().checked);
        QCOMPARE(group->indexOfChild(original), 1);
        // Pressing through accessibility must reach the model, and must then update the checked
        // state from it.
        original->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(model->options().profile, QStringLiteral("original"));
        QVERIFY(original->state().checked);
    }

    void stepperCarriesItsValue()
    {
        ModelFixture f;
        auto model = f.restored();
        SettingsPane pane(model.get());
        QAccessibleInterface *iface =
            QAccessible::queryAccessibleInterface(namedChild<Stepper>(&pane, QStringLiteral("concurrencyStepper")));
        QCOMPARE(iface->role(), QAccessible::SpinBox);
        QAccessibleValueInterface *value = iface->valueInterface();
        QVERIFY(value);
        // The maximum comes from the Stepper(1, 4) range in the pane.
        QCOMPARE(value->maximumValue().toInt(), 4);
        value->setCurrentValue(3);
        QCOMPARE(model->queue()->concurrency(), 3);
        // The name follows the label, which sync rewrites after the queue changes.
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("3 个任务"));
        value->setCurrentValue(9);
        // A value above the range is clamped: 9 becomes 4.
        QCOMPARE(model->queue()->concurrency(), 4);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
