/*
 * Tests the main window's link bar, its clipboard suggestion and the header's add button against a
 * fresh WindowFixture for each test function. Each test opens the fixture's window, finds widgets
 * by object name with namedChild, drives them with simulated keys, clicks or direct text, then
 * checks the bar's hint and field text and the jobs in the fixture's queue. The clipboard test is
 * data-driven: each row gives the clipboard text, what was already typed, and what the field must
 * hold after the bar is shown again.
 */
#include "qt/kit/testing/named_child.h"
#include "qt/widgets/styled_button.h"
#include "uploader/main_window/link_bar.h"
#include "uploader/main_window/main_header.h"
#include "uploader/main_window/testing/window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

using tavo::test::namedChild;
using tavo::test::WindowFixture;

// The link bar and the add button.
class LinkBarTest : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function and every data row, so each starts from a new window
    // and an empty queue; cleanup drops the fixture so nothing carries over.
    void init() { m_fx = tavo::test::freshWindowFixture(); }
    void cleanup() { m_fx.reset(); }

    void linkBar()
    {
        QVERIFY(m_fx->open());
        // With concurrency 0 added jobs stay waiting in the queue, which the duplicate check at
        // the end of this test relies on.
        m_fx->queue().setConcurrency(0);
        LinkBar *bar = namedChild<LinkBar>(m_fx->window, QStringLiteral("linkBar"));
        QVERIFY(!namedChild<StyledButton>(bar, QStringLiteral("downloadButton"))->isEnabled());
        // Return on an empty field still submits, and only sets the no-link hint.
        QTest::keyClick(bar->linkField(), Qt::Key_Return);
        QCOMPARE(bar->hint(), QStringLiteral("没有识别到 http/https 链接"));

        // Whitespace-only text counts as empty, so the button stays disabled.
        bar->linkField()->setText(QStringLiteral("  \t "));
        QVERIFY(!namedChild<StyledButton>(bar, QStringLiteral("downloadButton"))->isEnabled());
        // The referer field is only shown after the toggle is clicked.
        QTest::mouseClick(namedChild<StyledButton>(bar, QStringLiteral("refererToggle")), Qt::LeftButton);
        QVERIFY(bar->refererShown());
        namedChild<QLineEdit>(bar, QStringLiteral("refererField"))
            ->setText(QStringLiteral("  https://page.example.com/p\t"));
        // Only the two http/https tokens are taken and the ftp token is skipped, so exactly two
        // jobs are expected.
        bar->linkField()->setText(QStringLiteral("https://a.example.com/1.mp4 ftp://no https://b.example.com/2.mp4"));
        QVERIFY(namedChild<StyledButton>(bar, QStringLiteral("downloadButton"))->isEnabled());
        QTest::mouseClick(namedChild<StyledButton>(bar, QStringLiteral("downloadButton")), Qt::LeftButton);
        QCOMPARE(m_fx->queue().jobs().size(), 2);
        // Each job gets the referer with its surrounding spaces and tab trimmed, while the field
        // keeps the untrimmed text.
        for (const Job *job : m_fx->queue().jobs())
            QCOMPARE(job->referer(), QStringLiteral("https://page.example.com/p"));
        // A submit that adds jobs clears both the link field and the hint.
        QVERIFY(bar->linkField()->text().isEmpty());
        QVERIFY(bar->hint().isEmpty());
        QCOMPARE(namedChild<QLineEdit>(bar, QStringLiteral("refererField"))->text(),
                 QStringLiteral("  https://page.example.com/p\t"));

        // Links already waiting are not added again: nothing recognised, the text stays.
        bar->linkField()->setText(QStringLiteral("https://a.example.com/1.mp4"));
        QTest::keyClick(bar->linkField(), Qt::Key_Return);
        QCOMPARE(m_fx->queue().jobs().size(), 2);
        QCOMPARE(bar->hint(), QStringLiteral("没有识别到 http/https 链接"));
        QCOMPARE(bar->linkField()->text(), QStringLiteral("https://a.example.com/1.mp4"));
    }

    // Columns: the clipboard text, the text already in the field, and the field's expected text
    // afterwards.
    void clipboardSuggestion_data()
    {
        const QString link = QStringLiteral("https://a.example.com/1.mp4");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        // Links are picked out of the surrounding words and newlines and joined with single
        // spaces.
        QTest::newRow("two links") << "  看 https://a.example.com/1.mp4\nhttps://b.example.com/2.mp4 \n"
                                   << ""
                                   << "https://a.example.com/1.mp4 https://b.example.com/2.mp4";
        // The 27-character link plus one space plus 3971 padding characters makes 3999 in all; the
        // next row's padding makes exactly 4000, which is ignored, so the limit lies between them.
        QTest::newRow("3999 characters are read")
            << link + QString(3999 - link.size() - 1, QChar(0x4e00)).prepend(' ') << "" << link;
        QTest::newRow("4000 are not") << link + QString(4000 - link.size() - 1, QChar(0x4e00)).prepend(' ') << ""
                                      << "";
        QTest::newRow("no link") << "只是文字"
                                 << ""
                                 << "";
        // Text already typed is never replaced by a clipboard suggestion.
        QTest::newRow("the field holds text") << link << "我的"
                                              << "我的";
        // SERVER is swapped for the model's own server address in the test body, so links to that
        // server are not suggested.
        QTest::newRow("the server's own address") << "SERVER/api/x"
                                                  << ""
                                                  << "";
    }

    void clipboardSuggestion()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QVERIFY(m_fx->open());
        clipboard.replace(QStringLiteral("SERVER"), m_fx->model->server());
        LinkBar *bar = namedChild<LinkBar>(m_fx->window, QStringLiteral("linkBar"));
        bar->linkField()->setText(typed);
        QGuiApplication::clipboard()->setText(clipboard);
        // Each time the bar comes on screen it looks at the clipboard.
        bar->hide();
        bar->show();
        QCOMPARE(bar->linkField()->text(), field);
        // The hint appears only when the field was actually filled from the clipboard; an empty
        // result or kept typed text leaves no hint.
        QCOMPARE(bar->hint(),
                 field.isEmpty() || field == typed ? QString() : QStringLiteral("已从剪贴板填入链接，按回车开始下载"));
        // A suggestion only fills the field; no job is added until the user submits.
        QVERIFY(m_fx->queue().jobs().isEmpty());
    }

    void addButton()
    {
        QVERIFY(m_fx->open());
        m_fx->queue().setConcurrency(0);
        JobOptions options = m_fx->model->options();
        options.posterPath = QStringLiteral("/p/poster.jpg");
        m_fx->model->setOptions(options);
        StyledButton *add = namedChild<StyledButton>(m_fx->header(), QStringLiteral("addButton"));

        // Cancelling the panel keeps the poster.
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(m_fx->model->options().posterPath);
        // Only non-video files: the poster is used up, nothing is added.
        const QString text = m_fx->home.path() + QStringLiteral("/notes.txt");
        // Creates an empty text file for the picker to return.
        QFile(text).open(QIODevice::WriteOnly);
        *m_fx->pickerAnswer = QList<QUrl>{QUrl::fromLocalFile(text)};
        QTest::mouseClick(add, Qt::LeftButton);
        // The poster is used up by the pick even though no job is created.
        QVERIFY(!m_fx->model->options().posterPath);
        QVERIFY(m_fx->queue().jobs().isEmpty());

        *m_fx->pickerAnswer = QList<QUrl>{m_fx->video(QStringLiteral("b.mp4")), m_fx->video(QStringLiteral("a.mp4"))};
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(m_fx->queue().jobs().size(), 2);
    }

private:
    std::unique_ptr<WindowFixture> m_fx;
};

// QTEST_MAIN supplies main(), and the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(LinkBarTest)
#include "link_bar_test.moc"
