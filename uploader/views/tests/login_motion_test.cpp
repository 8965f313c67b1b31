// The login screen's shake after a refused login, on a hand-stepped clock against the stand-in server.
#include "qt/kit/frame_clock.h"
#include "qt/kit/reduced_motion.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/testing/named_child.h"
#include "uploader/components/shake.h"
#include "uploader/core/testing/standin_fixture.h"
#include "uploader/views/login_view.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <cmath>

using namespace tavo::test;

namespace {

class ShakeFixture : public StandInFixture
{
public:
    ShakeFixture() : StandInFixture({tavo::devserver::Account{"ann", "tok-ann", "", {"video.upload"}, "pw"}}, false) {}

    // The login screen settled, with a wrong password typed and sent; true once the refusal has arrived.
    bool refuse()
    {
        model = start({}, base);
        model->setUsername(QStringLiteral("ann"));
        view = std::make_unique<LoginView>(model.get());
        view->resize(900, 600);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return false;
        m_driver.step(1500);
        if (!QTest::qWaitFor([this] { return view->focus() == LoginView::Field::password; }))
            return false;
        namedChild<QLineEdit>(view, QStringLiteral("passwordField"))->setText(QStringLiteral("nope"));
        view->submit();
        return QTest::qWaitFor([this] { return !view->isBusy(); });
    }

    // Where the field's row is in the screen now.
    QRect rowRect(QLineEdit *field) const
    {
        QWidget *row = field->parentWidget();
        return QRect(row->mapTo(view.get(), QPoint(0, 0)), row->size());
    }

    std::unique_ptr<AppModel> model;
    std::unique_ptr<LoginView> view;
    ManualAnimationDriver m_driver;
};

// Mean difference per colour channel between two equally sized areas of two pictures.
double meanDifference(const QImage &a, const QRect &inA, const QImage &b, const QRect &inB)
{
    double sum = 0;
    for (int y = 0; y < inA.height(); ++y) {
        for (int x = 0; x < inA.width(); ++x) {
            const QColor p = a.pixelColor(inA.topLeft() + QPoint(x, y));
            const QColor q = b.pixelColor(inB.topLeft() + QPoint(x, y));
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    }
    return sum / (3.0 * inA.width() * inA.height());
}

}  // namespace

class LoginMotionTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { FrameClock::instance().freeze(800.0); }
    void cleanup()
    {
        FrameClock::instance().unfreeze();
        ReducedMotion::override(std::nullopt);
    }

    // The form swings sideways only: every field is drawn where it stands at rest, moved by the shake's offset.
    void refusedLoginSwingsTheFormSideways_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("shift");
        // 8 × sin(4π t / 0.45 s), as drawn on the frame clock's last frame (30 a second) before that time.
        QTest::newRow("first swing right") << 60 << 8;
        QTest::newRow("swing left") << 170 << -8;
        QTest::newRow("second swing right") << 280 << 8;
        QTest::newRow("at rest") << 600 << 0;
    }
    void refusedLoginSwingsTheFormSideways()
    {
        QFETCH(int, ms);
        QFETCH(int, shift);
        ShakeFixture f;
        QVERIFY(f.refuse());
        LoginView *v = f.view.get();
        const QRect user = f.rowRect(namedChild<QLineEdit>(v, QStringLiteral("usernameField")));
        const QRect password = f.rowRect(namedChild<QLineEdit>(v, QStringLiteral("passwordField")));

        f.m_driver.step(ms);
        QCOMPARE(int(std::lround(namedChild<Shake>(v, QStringLiteral("shake"))->offset())), shift);
        // The fields themselves move, so they stay where clicks and assistive tools find them.
        QCOMPARE(f.rowRect(namedChild<QLineEdit>(v, QStringLiteral("usernameField"))), user.translated(shift, 0));
        QCOMPARE(f.rowRect(namedChild<QLineEdit>(v, QStringLiteral("passwordField"))), password.translated(shift, 0));
        QVERIFY(namedChild<QLineEdit>(v, QStringLiteral("usernameField"))->isVisible());
        const QImage moving = v->grab().toImage();

        f.m_driver.step(1000);
        QCOMPARE(namedChild<Shake>(v, QStringLiteral("shake"))->offset(), 0.0);
        QCOMPARE(f.rowRect(namedChild<QLineEdit>(v, QStringLiteral("usernameField"))), user);
        const QImage rest = v->grab().toImage();
        // Inside the user name's row (away from its edges, where the backdrop shows through differently).
        const QRect inside = user.adjusted(12, 8, -12, -8);
        const double d = meanDifference(rest, inside, moving, inside.translated(shift, 0));
        QVERIFY2(d < 6, qPrintable(QStringLiteral("user name row drawn elsewhere: mean difference %1").arg(d)));
    }

    void reducedMotionDoesNotShake()
    {
        ReducedMotion::override(true);
        ShakeFixture f;
        QVERIFY(f.refuse());
        QCOMPARE(namedChild<Shake>(f.view, QStringLiteral("shake"))->animatableData(), 1.0);
        QCOMPARE(namedChild<Shake>(f.view, QStringLiteral("shake"))->offset(), 0.0);
        QVERIFY(!namedChild<Transition>(f.view, QStringLiteral("shaking"))->isMoving());
    }
};

QTEST_MAIN(LoginMotionTest)
#include "login_motion_test.moc"
