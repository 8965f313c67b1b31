/*
 * Drives a full main window through WindowFixture with the settings request made to fail, and
 * checks how the failure is shown and cleared. A 500 puts a load error into the empty state. A 404
 * gives AppModel::kTooOldText, which is shown whole in the empty state at two widths or, when a
 * history exists, in a separate view above the list. In both places the add button stays disabled
 * until http.failWith is cleared and a retry reads the settings.
 */
#include "qt/kit/testing/named_child.h"
#include "qt/widgets/styled_button.h"
#include "uploader/core/history.h"
#include "uploader/main_window/empty_state.h"
#include "uploader/main_window/load_error_view.h"
#include "uploader/main_window/main_header.h"
#include "uploader/main_window/testing/window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

using tavo::test::namedChild;
using tavo::test::WindowFixture;

namespace {

// Time limit in milliseconds for each QTRY wait on the model, whose requests finish
// asynchronously.
constexpr int kWait = 15000;

}  // namespace

// A settings read that fails: the error in the empty window and above the list, and the retry.
class LoadErrorTest : public QObject
{
    Q_OBJECT

private slots:
    // A fresh fixture for every test, so one test's failure rule or saved history does not reach
    // the next.
    void init() { m_fx = tavo::test::freshWindowFixture(); }
    void cleanup() { m_fx.reset(); }

    void loadErrorAndRetry()
    {
        // Every request to the settings path answers 500 until failWith is cleared.
        m_fx->http.failWith.insert("/api/local/config", 500);
        QVERIFY(m_fx->open(QStringLiteral("tok-ann"), false));
        // The error arrives asynchronously, so the test polls for it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_fx->model->loadError().isEmpty(), kWait);
        EmptyState *empty = namedChild<EmptyState>(m_fx->window, QStringLiteral("emptyState"));
        QCOMPARE(empty->errorText(), m_fx->model->loadError());
        QVERIFY(empty->retryButton()->isVisible());
        QVERIFY(!namedChild<StyledButton>(m_fx->header(), QStringLiteral("addButton"))->isEnabled());

        // The rule is cleared before the click so that the retry's request succeeds; config()
        // holding a value shows the read went through.
        m_fx->http.failWith.clear();
        QTest::mouseClick(empty->retryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->model->config().has_value(), kWait);
        QVERIFY(empty->errorText().isEmpty());
        QVERIFY(!empty->retryButton()->isVisible());
        QVERIFY(namedChild<StyledButton>(m_fx->header(), QStringLiteral("addButton"))->isEnabled());
    }

    // The error wraps over as many lines as it needs and shows them all, in a narrow window too.
    void loadErrorWrapsWhole()
    {
        // With a 404 the expected error is AppModel::kTooOldText.
        m_fx->http.failWith.insert("/api/local/config", 404);
        QVERIFY(m_fx->open(QStringLiteral("tok-ann"), false));
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->model->loadError(), AppModel::kTooOldText, kWait);
        QLabel *label = namedChild<EmptyState>(m_fx->window, QStringLiteral("emptyState"))->errorLabel();
        const int line = label->fontMetrics().lineSpacing();
        for (const int width : {1100, 600}) {
            // The empty state is given the window width less MainWindow::kPaneWidth and 200 more
            // pixels, and QTRY waits until the label has followed.
            namedChild<EmptyState>(m_fx->window, QStringLiteral("emptyState"))
                ->setFixedWidth(width - MainWindow::kPaneWidth - 200);
            QTRY_VERIFY(label->width() <= namedChild<EmptyState>(m_fx->window, QStringLiteral("emptyState"))->width());
            const int needed = label->heightForWidth(label->width());
            // heightForWidth is the height all wrapped lines need at the label's width; a shorter
            // label would cut lines off.
            QVERIFY2(label->height() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(needed)));
            QVERIFY(label->width() >= namedChild<EmptyState>(m_fx->window, QStringLiteral("emptyState"))->width() / 2);
            // At the narrow width the text must wrap to at least two lines, so the height check
            // above covers a real wrap.
            if (width == 600)
                QVERIFY(needed >= 2 * line);
        }
    }

    // With a history the empty state never shows: the failed read and its retry stand above the list, and
    // the retry there reads the settings.
    void loadErrorAboveTheList()
    {
        // Two saved records give the list a history, so the window shows the list instead of the
        // empty state.
        History::save(tavo::test::sampleHistory(2, QDateTime::currentDateTimeUtc()));
        m_fx->http.failWith.insert("/api/local/config", 404);
        QVERIFY(m_fx->open(QStringLiteral("tok-ann"), false));
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->model->loadError(), AppModel::kTooOldText, kWait);
        QVERIFY(m_fx->window->showsList());
        LoadErrorView *error = namedChild<LoadErrorView>(m_fx->window, QStringLiteral("listError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->errorText(), AppModel::kTooOldText);
        QVERIFY(error->errorLabel()->height() >= error->errorLabel()->heightForWidth(error->errorLabel()->width()));
        // The view's bottom edge lies above the list's top edge, so the error sits above the list
        // rather than over it.
        QVERIFY(error->geometry().bottom() < m_fx->list().geometry().top());
        QVERIFY(error->retryButton()->isVisible());
        QCOMPARE(error->retryButton()->text(), QStringLiteral("重试"));
        QVERIFY(!namedChild<StyledButton>(m_fx->header(), QStringLiteral("addButton"))->isEnabled());

        m_fx->http.failWith.clear();
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->model->config().has_value(), kWait);
        // After a good read the view hides and its text is emptied.
        QVERIFY(error->isHidden());
        QVERIFY(error->errorText().isEmpty());
        QVERIFY(namedChild<StyledButton>(m_fx->header(), QStringLiteral("addButton"))->isEnabled());
    }

private:
    std::unique_ptr<WindowFixture> m_fx;
};

QTEST_MAIN(LoadErrorTest)
#include "load_error_test.moc"
