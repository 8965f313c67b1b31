#include "uploader/collector/window/douban_collect_view.h"

#include "qt/kit/testing/focus_mark.h"
#include "qt/kit/testing/named_child.h"
#include "qt/widgets/dark_look.h"
#include "uploader/collector/model/douban_model.h"
#include "uploader/collector/testing/fake_browser.h"
#include "uploader/collector/testing/meta_stand_in.h"
#include "uploader/components/eliding_label.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

using namespace tavo::test;

namespace {

// A fake browser with a page that takes the focus by Tab, as the engine's view does.
class PagedBrowser : public FakeBrowser
{
public:
    // Creates the page widget on the first call and returns that same widget afterwards, so the
    // view and the focus checks see one object; StrongFocus lets Tab move into it.
    QWidget *view() override
    {
        if (!m_view) {
            m_view = std::make_unique<QWidget>();
            m_view->setFocusPolicy(Qt::StrongFocus);
        }
        return m_view.get();
    }

private:
    // Owned by the browser, which the model owns in turn, so the page widget lives exactly as long
    // as the model's browser.
    std::unique_ptr<QWidget> m_view;
};

// Fixture for one test: a shown view with a model over a fake browser, plus helpers that look up
// widgets by text.
struct Window {
    explicit Window(bool withPage = false)
    {
        // A PagedBrowser is used only when a test needs a page that takes keyboard focus;
        // otherwise the plain fake is enough.
        std::unique_ptr<FakeBrowser> browser =
            withPage ? std::make_unique<PagedBrowser>() : std::make_unique<FakeBrowser>();
        // Taken before the move hands ownership to the model, so tests can still drive the page
        // and read its loads, calls and reloads through this pointer.
        web = browser.get();
        auto model = std::make_unique<DoubanModel>(std::move(browser), std::make_unique<FakeImages>());
        model->setPacing({2000, 0, 0, 0, 0});
        view = std::make_unique<DoubanCollectView>(
            [this] {
                ++apiReads;
                return server.api();
            },
            std::move(model));
        // Larger than the view's minimum of 960 × 680, so the layout is not squeezed.
        view->resize(1000, 720);
        view->show();
        // The start page's load lands before a test sets its own page.
        QTest::qWait(10);
    }
    DoubanModel &model() { return *view->model(); }
    // Returns the first push button whose text matches exactly, visible or not, or nullptr if none
    // does.
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *b : view->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // Collects only the buttons that are visible now, so name buttons hidden beyond the twelfth
    // are not counted.
    QList<QPushButton *> visibleButtons() const
    {
        QList<QPushButton *> out;
        for (QPushButton *b : view->findChildren<QPushButton *>())
            if (b->isVisible())
                out.append(b);
        return out;
    }
    // Matches only visible labels, so a null result also covers a label that exists but is hidden,
    // such as a cleared message.
    QLabel *labelWith(const QString &text) const
    {
        for (QLabel *l : view->findChildren<QLabel *>())
            if (l->isVisible() && l->text() == text)
                return l;
        return nullptr;
    }

    MetaStandIn server;
    FakeBrowser *web;
    std::unique_ptr<DoubanCollectView> view;
    // Incremented once per read of the API source; lets a test prove the view reads it only when a
    // collect button is pressed.
    int apiReads = 0;
};

// Builds n missing-detail entries with ids from 1000001 upward, names 人1, 人2, … and reasons 原因1,
// …; for n ≤ 0 the list is empty. For example, entries(2) gives ids 1000001 and 1000002.
NeedDetailList entries(int n)
{
    NeedDetailList list;
    for (int i = 1; i <= n; ++i)
        list.append({QString::number(1000000 + i), QStringLiteral("人%1").arg(i), QStringLiteral("原因%1").arg(i)});
    return list;
}

}  // namespace

class DoubanCollectViewTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void statusFollowsThePage_data();
    void statusFollowsThePage();
    void aLongStatusIsCutAgainOnEveryResize();
    void messageColours_data();
    void messageColours();
    void namesShowTwelveAndTheTotal_data();
    void namesShowTwelveAndTheTotal();
    void pageTextsStayPlain();
    void anExpiredLoginIsShownHere();
    void duringABatch();
    void copiesTheOutline();
    void toolbarAndSettings();
    void everyControlHasAName();
    void symbolsAreDrawnNotTyped();
    void aPageThatDidNotLoadShowsTheNotice();
    void theFocusInThePageIsShown();
    void theFocusTheWindowOpensWithIsShown();
    void theUncheckedBoxStandsOut_data();
    void theUncheckedBoxStandsOut();
    void theKeyboardClosesTheWindow_data();
    void theKeyboardClosesTheWindow();
};

// Runs before every test function, so a spin box value or checkbox saved by one test does not leak
// into the next.
void DoubanCollectViewTest::init() { QSettings().clear(); }

// Each row gives a page and what it should produce: the status line, whether the film button is
// enabled and whether the person button is shown.
void DoubanCollectViewTest::statusFollowsThePage_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("filmEnabled");
    QTest::addColumn<bool>("personShown");
    QTest::newRow("start page") << "https://movie.douban.com/"
                                << "豆瓣电影"
                                << "先登录豆瓣、搜索并打开某部影片的详情页" << false << false;
    QTest::newRow("search page") << "https://search.douban.com/movie/subject_search?search_text=x"
                                 << "搜索"
                                 << "先登录豆瓣、搜索并打开某部影片的详情页" << false << false;
    QTest::newRow("film page") << "https://movie.douban.com/subject/1234567/"
                               << "测试电影 (豆瓣)"
                               << "当前是影片页：测试电影" << true << false;
    QTest::newRow("person page") << "https://www.douban.com/personage/27260288/"
                                 << "演员丙 - 豆瓣电影"
                                 << "当前是影人页：演员丙" << false << true;
}

// The icon is the check symbol when either the film or the person page is recognised, and the info
// symbol otherwise; the status must also appear in a visible label.
void DoubanCollectViewTest::statusFollowsThePage()
{
    QFETCH(QString, url);
    QFETCH(QString, title);
    QFETCH(QString, status);
    QFETCH(bool, filmEnabled);
    QFETCH(bool, personShown);
    Window w;
    w.web->setPage(QUrl(url), title);
    QCOMPARE(w.view->statusText(), status);
    QVERIFY(w.labelWith(status));
    QCOMPARE(w.view->statusSymbol(),
             filmEnabled || personShown ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("info.circle"));
    QCOMPARE(w.button(QStringLiteral("采集这部"))->isEnabled(), filmEnabled);
    QCOMPARE(w.button(QStringLiteral("采集这位"))->isVisible(), personShown);
}

void DoubanCollectViewTest::aLongStatusIsCutAgainOnEveryResize()
{
    Window w;
    // Three hundred copies of one character, so the status cannot fit even at the widest size
    // tried below.
    const QString title = QString(300, QChar(0x7247));
    w.web->setPage(QUrl(QStringLiteral("https://movie.douban.com/subject/1234567/")),
                   title + QStringLiteral(" (豆瓣)"));
    const QList<ElidingLabel *> labels = w.view->findChildren<ElidingLabel *>();
    // Exactly one ElidingLabel exists, so the one found is the status line.
    QCOMPARE(labels.size(), 1);
    ElidingLabel *status = labels.first();
    QCOMPARE(status->fullText(), QStringLiteral("当前是影片页：") + title);
    // The accessible name carries the whole text even when the visible text is cut.
    QCOMPARE(status->accessibleName(), status->fullText());

    // After each resize the shown text fits the label's new width, not the width it had before.
    for (int width : {1600, 2400, 1100}) {
        // The width is recorded first so that QTRY_VERIFY waits until the layout has actually
        // applied the resize.
        const int before = status->width();
        w.view->resize(width, 720);
        QTRY_VERIFY(status->width() != before);
        // The expected text is elided to the label's current width, which proves the label elided
        // again instead of keeping its old cut.
        QCOMPARE(status->text(),
                 QFontMetricsF(status->font()).elidedText(status->fullText(), Qt::ElideRight, status->width()));
        // Every width tried still cuts the text, so it ends in the ellipsis character that
        // elidedText appends.
        QVERIFY(status->text().endsWith(QChar(0x2026)));
    }
    QCOMPARE(status->accessibleName(), status->fullText());
}

// Kinds outside 0–3 are clamped to the nearest end: -4 is shown as 0 and 9 as 3.
void DoubanCollectViewTest::messageColours_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("as");
    QTest::newRow("neutral") << 0 << 0;
    QTest::newRow("success") << 1 << 1;
    QTest::newRow("attention") << 2 << 2;
    QTest::newRow("failure") << 3 << 3;
    QTest::newRow("below") << -4 << 0;
    QTest::newRow("above") << 9 << 3;
}

void DoubanCollectViewTest::messageColours()
{
    QFETCH(int, kind);
    QFETCH(int, as);
    Window w;
    w.model().say(QStringLiteral("消息"), kind);
    QLabel *label = w.labelWith(QStringLiteral("消息"));
    QVERIFY(label);
    // The label's WindowText palette colour must match messageColor for the clamped kind.
    QCOMPARE(label->palette().color(QPalette::WindowText), DoubanCollectView::messageColor(as));
    QVERIFY(DoubanCollectView::messageColor(3) != DoubanCollectView::messageColor(0));
    // An empty message hides the label rather than leaving an empty one on screen.
    w.model().say({}, 0);
    QVERIFY(!w.labelWith(QStringLiteral("消息")));
}

// At most kNameButtons (12) name buttons are shown. The "等 N 位" label appears only beyond twelve
// and gives the total rather than the remainder: 13 entries give 等 13 位.
void DoubanCollectViewTest::namesShowTwelveAndTheTotal_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("more");
    QTest::newRow("none") << 0 << 0 << "";
    QTest::newRow("twelve") << 12 << 12 << "";
    QTest::newRow("thirteen") << 13 << 12 << "等 13 位";
    QTest::newRow("twenty") << 20 << 12 << "等 20 位";
}

void DoubanCollectViewTest::namesShowTwelveAndTheTotal()
{
    QFETCH(int, count);
    QFETCH(int, buttons);
    QFETCH(QString, more);
    Window w;
    w.model().setNeedDetail(entries(count));
    // Only buttons built from entries have text starting with 人, so this counts the name buttons
    // alone.
    int names = 0;
    for (QPushButton *b : w.visibleButtons())
        names += b->text().startsWith(QStringLiteral("人")) ? 1 : 0;
    QCOMPARE(names, buttons);
    // The heading carries the full count and is shown only when at least one entry exists.
    QCOMPARE(w.labelWith(QStringLiteral("没采集到详细资料的影人（%1）").arg(count)) != nullptr, count > 0);
    if (!more.isEmpty())
        QVERIFY(w.labelWith(more));
    else
        QVERIFY(!w.labelWith(QStringLiteral("等 %1 位").arg(count)));
    if (count > 0) {
        QPushButton *first = w.button(QStringLiteral("人1"));
        // The tooltip is the reason converted to rich text with convertFromPlainText, not the raw
        // reason string.
        QCOMPARE(first->toolTip(), Qt::convertFromPlainText(QStringLiteral("原因1")));
        first->click();
        // Clicking a name loads that person's page built from the entry's id, here 1000001.
        QCOMPARE(w.web->loads.last(), QUrl(QStringLiteral("https://www.douban.com/personage/1000001/")));
    }
}

// Markup in names, reasons, page titles and messages must show as literal text.
void DoubanCollectViewTest::pageTextsStayPlain()
{
    Window w;
    const QString name = QStringLiteral("<b>A&B</b>");
    w.model().setNeedDetail({{"1000001", name, QStringLiteral("<img src=x>")}});
    w.web->setPage(QUrl(QStringLiteral("https://movie.douban.com/subject/1234567/")),
                   QStringLiteral("<i>片名</i> (豆瓣)"));
    w.model().say(QStringLiteral("<a href='x'>链接</a>"), 0);
    // A push button's text treats & as a mnemonic marker, so the name's single & appears doubled;
    // the accessible name keeps the name as it was given.
    QPushButton *button = w.button(QStringLiteral("<b>A&&B</b>"));
    QVERIFY(button);
    QCOMPARE(button->accessibleName(), name);
    // The reason's markup reaches the tooltip escaped, so the img tag is shown as text.
    QVERIFY(button->toolTip().contains(QStringLiteral("&lt;img")));
    QVERIFY(!button->toolTip().contains(QStringLiteral("<img")));
    // Every label in the window, not only the ones checked here, uses plain text format.
    for (QLabel *label : w.view->findChildren<QLabel *>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(w.labelWith(QStringLiteral("当前是影片页：<i>片名</i>")));
}

void DoubanCollectViewTest::anExpiredLoginIsShownHere()
{
    Window w;
    w.web->setPage(QUrl(QStringLiteral("https://movie.douban.com/subject/1234567/")),
                   QStringLiteral("测试电影 (豆瓣)"));
    // The login expires before the click, so the collect attempt fails when it reaches the server.
    w.server.state().accounts.expire(true);
    w.button(QStringLiteral("采集这部"))->click();
    QTRY_VERIFY(w.labelWith(QStringLiteral("登录已过期，请回到主窗口重新登录")));
    QCOMPARE(w.labelWith(QStringLiteral("登录已过期，请回到主窗口重新登录"))->palette().color(QPalette::WindowText),
             DoubanCollectView::messageColor(3));
    // One read proves the API source is read at click time and only once.
    QCOMPARE(w.apiReads, 1);
    // No browser call was made, so the failure was reported before the page was touched, and the
    // film button is enabled again afterwards.
    QVERIFY(w.web->calls.isEmpty());
    QVERIFY(w.button(QStringLiteral("采集这部"))->isEnabled());
}

void DoubanCollectViewTest::duringABatch()
{
    Window w;
    w.web->setPage(QUrl(QStringLiteral("https://movie.douban.com/subject/1234567/")),
                   QStringLiteral("测试电影 (豆瓣)"));
    std::optional<Browser::CallDone> held;
    // The answer hook stores the completion instead of calling it, so the batch's first browser
    // call stays pending until the test releases it.
    w.web->answer = [&held](const FakeBrowser::Call &, Browser::CallDone done) { held = done; };
    w.model().setNeedDetail(entries(2));
    w.button(QStringLiteral("一键补采全部"))->click();
    QTRY_VERIFY(held.has_value());
    // While the call is pending, Stop replaces the batch button, a disabled 采集中… button appears,
    // and progress names the first of two people; name buttons and the spin box stay usable.
    QVERIFY(w.button(QStringLiteral("停止"))->isVisible());
    QVERIFY(!w.button(QStringLiteral("一键补采全部"))->isVisible());
    QVERIFY(w.button(QStringLiteral("采集中…")));
    QVERIFY(!w.button(QStringLiteral("采集中…"))->isEnabled());
    QVERIFY(w.labelWith(QStringLiteral("补采影人 1/2：人1")));
    QVERIFY(w.button(QStringLiteral("人2"))->isEnabled());
    QVERIFY(w.view->findChild<QSpinBox *>()->isEnabled());

    // Stop only raises the model's stop flag; the batch ends after the pending call completes.
    w.button(QStringLiteral("停止"))->click();
    QVERIFY(w.model().batchStop());
    (*held)(std::nullopt, {});
    QTRY_VERIFY(!w.model().batchRunning());
    QCOMPARE(w.model().message(), QStringLiteral("补采完成：成功 0 位，1 位没成功\n⏸ "
                                                 "已手动停止\n没成功：人1（没读到内容）"));
    QVERIFY(w.button(QStringLiteral("一键补采全部"))->isVisible());
    // The batch left the browser on a person page.
    QVERIFY(w.button(QStringLiteral("采集这位"))->isVisible());
    QVERIFY(w.button(QStringLiteral("采集这位"))->isEnabled());
    QVERIFY(!w.button(QStringLiteral("采集这部"))->isEnabled());
}

void DoubanCollectViewTest::copiesTheOutline()
{
    Window w;
    // The copy button stays hidden until the model has an outline.
    QVERIFY(!w.button(QStringLiteral("复制页面结构"))->isVisible());
    const QString outline = QStringLiteral("【人1】没认出：性别\n  标题：x\n");
    w.model().setLastOutline(outline);
    // The clipboard is filled beforehand so the comparison proves the click replaced its contents.
    QGuiApplication::clipboard()->setText(QStringLiteral("旧的"));
    w.button(QStringLiteral("复制页面结构"))->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), outline);
    QCOMPARE(w.model().message(), QStringLiteral("已复制，粘贴发给我就行"));
    // Kind 1 is the success colour in messageColours.
    QCOMPARE(w.model().messageKind(), 1);
}

void DoubanCollectViewTest::toolbarAndSettings()
{
    Window w;
    auto *search = w.view->findChild<QLineEdit *>();
    // A blank search is ignored: the only load is still the start page's.
    search->setText(QStringLiteral("  "));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(w.web->loads.size(), 1);
    search->setText(QStringLiteral("测试"));
    // Return and the 搜索 button each load a search page, so the count goes from 1 to 3.
    QTest::keyClick(search, Qt::Key_Return);
    w.button(QStringLiteral("搜索"))->click();
    QCOMPARE(w.web->loads.size(), 3);
    QCOMPARE(w.web->loads.last().host(), QStringLiteral("search.douban.com"));
    w.button(QStringLiteral("豆瓣电影"))->click();
    QCOMPARE(w.web->loads.last(), QUrl(QStringLiteral("https://movie.douban.com/")));
    // Reload shows only an icon, so it is found by its accessible name.
    for (QToolButton *b : w.view->findChildren<QToolButton *>())
        if (b->accessibleName() == QStringLiteral("刷新"))
            b->click();
    QCOMPARE(w.web->reloads, 1);

    // The people limit runs from 0 to 60 in steps of 5 and starts at 30. A change reaches the
    // model and QSettings at once, and the accessible name follows the value.
    auto *stepper = w.view->findChild<QSpinBox *>();
    QCOMPARE(stepper->minimum(), 0);
    QCOMPARE(stepper->maximum(), 60);
    QCOMPARE(stepper->singleStep(), 5);
    QCOMPARE(stepper->value(), 30);
    stepper->setValue(0);
    QCOMPARE(w.model().maxPeople(), 0);
    QCOMPARE(QSettings().value(DoubanModel::kMaxPeopleKey).toInt(), 0);
    QCOMPARE(stepper->accessibleName(), QStringLiteral("最多采集 0 位影人"));
    w.view->findChild<QCheckBox *>()->setChecked(true);
    QVERIFY(w.model().recollect());
}

void DoubanCollectViewTest::everyControlHasAName()
{
    Window w;
    // A person page, missing names and an outline are set first so that nearly every control is
    // visible when checked.
    w.web->setPage(QUrl(QStringLiteral("https://www.douban.com/personage/27260288/")), QStringLiteral("x"));
    w.model().setNeedDetail(entries(3));
    w.model().setLastOutline(QStringLiteral("o"));
    // Each visible, focusable button, line edit or spin box must have a non-empty accessible name
    // and accept Tab focus; widgets inside a spin box are skipped.
    for (QWidget *widget : w.view->findChildren<QWidget *>()) {
        // A spin box speaks for its own line edit.
        if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus ||
            qobject_cast<QAbstractSpinBox *>(widget->parentWidget()) ||
            (!qobject_cast<QAbstractButton *>(widget) && !qobject_cast<QLineEdit *>(widget) &&
             !qobject_cast<QSpinBox *>(widget)))
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(a);
        QVERIFY2(!a->text(QAccessible::Name).isEmpty(), widget->metaObject()->className());
        QVERIFY(widget->focusPolicy() & Qt::TabFocus);
    }
}

namespace {

// Pixels an icon covers at 16 × 16.
int iconCoverage(const QIcon &icon, QIcon::Mode mode = QIcon::Normal)
{
    // Counts pixels of a 16 × 16 rendering at scale 1 whose alpha is above 40, so an empty icon
    // gives 0 and the result is at most 256.
    const QImage image = icon.pixmap(QSize(16, 16), 1.0, mode).toImage();
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 40 ? 1 : 0;
    }
    return covered;
}

// Looks up a tool button by accessible name, since these buttons show only an icon; returns
// nullptr if none matches.
QToolButton *toolButton(const Window &w, const QString &name)
{
    for (QToolButton *b : w.view->findChildren<QToolButton *>())
        if (b->accessibleName() == name)
            return b;
    return nullptr;
}

}  // namespace

// The toolbar's glyphs and the collect buttons' symbols are the kit's drawings, not characters of a font; the
// icon-only buttons keep their names and tooltips.
void DoubanCollectViewTest::symbolsAreDrawnNotTyped()
{
    Window w;
    for (const QString &name : {QStringLiteral("后退"), QStringLiteral("前进"), QStringLiteral("刷新")}) {
        QToolButton *b = toolButton(w, name);
        QVERIFY2(b, qPrintable(name));
        QVERIFY2(b->text().isEmpty(), qPrintable(b->text()));
        QCOMPARE(b->toolTip(), name);
        // More than 10 covered pixels separates a drawn symbol from an empty icon.
        QVERIFY2(iconCoverage(b->icon()) > 10, qPrintable(name));
    }
    // Back and forward are disabled on the start page: their symbols are drawn fainter, not dropped.
    QVERIFY(!toolButton(w, QStringLiteral("后退"))->isEnabled());
    // Disabled back still renders something in the Disabled mode.
    QVERIFY(iconCoverage(toolButton(w, QStringLiteral("后退"))->icon(), QIcon::Disabled) > 0);

    // Reload takes its "×" look only while a page loads, and gives it up when the load ends, also by failing.
    QToolButton *reload = toolButton(w, QStringLiteral("刷新"));
    // Reload's idle image is kept so the test can check both that loading changes it and that a
    // failed load restores it.
    const QImage idle = reload->icon().pixmap(16).toImage();
    w.web->setLoadState(true, false);
    const QImage busy = reload->icon().pixmap(16).toImage();
    QVERIFY(busy != idle);
    w.web->setLoadState(false, true);
    QCOMPARE(reload->icon().pixmap(16).toImage(), idle);

    w.web->setPage(QUrl(QStringLiteral("https://www.douban.com/personage/27260288/")), QStringLiteral("x"));
    w.model().setNeedDetail(entries(3));
    for (const QString &text : {QStringLiteral("采集这位"), QStringLiteral("采集这部"), QStringLiteral("一键补采全部")})
        QVERIFY2(iconCoverage(w.button(text)->icon()) > 10, qPrintable(text));
    // The status icon on a person page: a drawn check in green, no character.
    QCOMPARE(w.view->statusSymbol(), QStringLiteral("checkmark.circle.fill"));
    const QLabel *status = namedChild<QLabel>(w.view, QStringLiteral("statusIcon"));
    QVERIFY(status->text().isEmpty());
    const QImage check = status->pixmap().toImage();
    // Samples a point a fifth of the way across and halfway down the pixmap; it must be clearly
    // green and nearly opaque.
    const QColor middle = check.pixelColor(check.width() / 5, check.height() / 2);
    QVERIFY2(middle.green() > middle.red() + 60 && middle.alpha() > 200, qPrintable(middle.name(QColor::HexArgb)));
}

// A page that failed or stalled past its limit is replaced by a notice saying so until the next load starts.
void DoubanCollectViewTest::aPageThatDidNotLoadShowsTheNotice()
{
    Window w;
    // The notice is hidden at start and while a load is running; only a load that ended in failure
    // shows it, and the next load start hides it again.
    QVERIFY(!namedChild<QWidget>(w.view, QStringLiteral("failedNotice"))->isVisible());
    w.web->setLoadState(true, false);
    QVERIFY(!namedChild<QWidget>(w.view, QStringLiteral("failedNotice"))->isVisible());
    w.web->setLoadState(false, true);
    QVERIFY(namedChild<QWidget>(w.view, QStringLiteral("failedNotice"))->isVisible());
    QVERIFY(w.labelWith(QStringLiteral("页面没有打开")));
    QVERIFY(w.labelWith(QStringLiteral("网络连不上豆瓣，或者页面太久没有响应。检查网络后，点左上角的刷新按钮再试。")));
    w.web->setLoadState(true, false);
    QVERIFY(!namedChild<QWidget>(w.view, QStringLiteral("failedNotice"))->isVisible());
}

// Tab goes from the search button into the page and on to the panel: while the page holds the focus, the frame
// around it shows the ring.
void DoubanCollectViewTest::theFocusInThePageIsShown()
{
    // A focusable page is needed so that Tab can move into it.
    Window w(true);
    w.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.view.get()));
    QWidget *frame = namedChild<QWidget>(w.view, QStringLiteral("pageFrame"));
    // Top-middle point of the page frame, in the frame's own edge, where the focus ring is drawn.
    const QPoint corner = frame->mapTo(w.view.get(), QPoint(frame->width() / 2, 0));
    const QColor before = w.view->grab().toImage().pixelColor(corner);
    w.button(QStringLiteral("搜索"))->setFocus(Qt::TabFocusReason);
    QVERIFY(!w.view->showsPageFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.web->view());
    QVERIFY(w.view->showsPageFocus());
    const QColor ring = w.view->grab().toImage().pixelColor(corner);
    // With the page focused, that point takes the palette's Highlight colour; after the next Tab
    // it returns to its earlier colour.
    QCOMPARE(ring, w.view->palette().color(QPalette::Highlight));
    QVERIFY(ring != before);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(!w.view->showsPageFocus());
    QCOMPARE(w.view->grab().toImage().pixelColor(corner), before);
}

// The window opens with the focus on 刷新 (后退 and 前进 have nowhere to go yet), and its ring shows at once, not
// only after a Tab.
void DoubanCollectViewTest::theFocusTheWindowOpensWithIsShown()
{
    Window w;
    w.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.view.get()));
    // Back and forward are disabled at start, so the first focusable toolbar button, reload, holds
    // the opening focus.
    auto *reload = namedChild<QToolButton>(w.view, QStringLiteral("刷新"));
    QVERIFY(reload);
    QTRY_COMPARE(QApplication::focusWidget(), reload);
    // A grab with focus that differs from one without it proves the ring is painted at once.
    const QImage focused = reload->grab().toImage();
    reload->clearFocus();
    QVERIFY(focused != reload->grab().toImage());
}

void DoubanCollectViewTest::theUncheckedBoxStandsOut_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("the program's dark look") << true;
    QTest::newRow("a light system look") << false;
}

void DoubanCollectViewTest::theUncheckedBoxStandsOut()
{
    QFETCH(bool, dark);
    // The palette is saved and restored at the end so later tests keep the look they started with;
    // the inner scope destroys the window before the restore.
    const QPalette before = QApplication::palette();
    if (dark)
        DarkLook::apply(*qApp);
    {
        Window w;
        QCheckBox *box = w.view->findChild<QCheckBox *>();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("已采集过的也重新采集"));
        QVERIFY(!box->isChecked());
        QStyleOptionButton option;
        option.initFrom(box);
        // The style reports where the indicator sits, so the sampled points follow the current
        // look.
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QImage picture = box->grab().toImage();
        const QColor ground = box->palette().color(QPalette::Window);
        const int mid = indicator.center().y();
        // Samples the indicator's left, right and top edges at their midpoints.
        for (const QPoint edge : {QPoint(indicator.left(), mid), QPoint(indicator.right(), mid),
                                  QPoint(indicator.center().x(), indicator.top())}) {
            // Points are scaled by the grab's device pixel ratio, because the image may have more
            // pixels than the widget.
            const QColor seen = picture.pixelColor(edge * picture.devicePixelRatio());
            // Each edge must reach a contrast of at least 3 against the window colour, in both
            // looks.
            QVERIFY2(contrastRatio(seen, ground) >= 3, qPrintable(QStringLiteral("%1 against %2: %3")
                                                                      .arg(seen.name(), ground.name())
                                                                      .arg(contrastRatio(seen, ground))));
        }
    }
    QApplication::setPalette(before);
}

void DoubanCollectViewTest::theKeyboardClosesTheWindow_data()
{
    QTest::addColumn<QKeyCombination>("keys");
    QTest::newRow("Ctrl+W") << QKeyCombination(Qt::ControlModifier, Qt::Key_W);
    QTest::newRow("Escape") << QKeyCombination(Qt::Key_Escape);
}

// With the focus in the search field, Ctrl+W or Escape must still close the window.
void DoubanCollectViewTest::theKeyboardClosesTheWindow()
{
    QFETCH(QKeyCombination, keys);
    Window w;
    w.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.view.get()));
    QLineEdit *search = w.view->findChild<QLineEdit *>();
    QVERIFY(search);
    search->setFocus();
    QTest::keyClick(search, keys.key(), keys.keyboardModifiers());
    QTRY_VERIFY(!w.view->isVisible());
}

int main(int argc, char **argv)
{
    // Test mode points standard locations at test directories, and the organisation and
    // application names give QSettings a store of its own, so init's clear touches only test data.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tavo-collector-test"));
    QCoreApplication::setApplicationName(QStringLiteral("window-test"));
    DoubanCollectViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "douban_collect_view_test.moc"
