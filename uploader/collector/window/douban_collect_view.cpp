/*
 * Builds the Douban collection window: a toolbar that drives the embedded browser, the page
 * itself, or a notice when it failed to load, and a panel of collect controls, progress, missing
 * people, outline copy and messages. The model owns the browser and all state; whenever it emits
 * changed, refresh() pulls that state into every widget, and user actions call back into the
 * model. The API used by collect actions is asked for at each click, not held. The constructor
 * lays out the toolbar, the page area and the panel, then connects and refreshes once.
 */
#include "uploader/collector/window/douban_collect_view.h"

#include "qt/kit/symbol_icon.h"
#include "qt/kit/theme.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/plain_label.h"
#include "qt/widgets/text_color.h"
#include "uploader/collector/engine/web_engine_browser.h"
#include "uploader/collector/model/douban_model.h"
#include "uploader/collector/model/douban_sites.h"
#include "uploader/collector/model/image_download.h"
#include "uploader/components/eliding_label.h"
#include "uploader/components/flow_progress.h"
#include "uploader/core/app_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Also serves as the notice's accessible name, so assistive tools announce the failure.
const QString kFailedTitle = QStringLiteral("页面没有打开");
const QString kFailedHint =
    QStringLiteral("网络连不上豆瓣，或者页面太久没有响应。检查网络后，点左上角的刷新按钮再试。");

// Shown at the foot of the panel in the faintest text colour.
const QString kFootnote =
    QStringLiteral("所有请求都在这个窗口里、用你自己的登录和验证发出，每次间隔约 1～3 秒；遇到验证会停下等你手动"
                   "处理，不会绕过。只在你点“采集”时才读取。");

// A plain horizontal rule, used above and below the page area.
QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// Keeps the widget's font family and only changes size and weight.
void setPointSize(QWidget *widget, double points, QFont::Weight weight = QFont::Normal)
{
    QFont font = widget->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    widget->setFont(font);
}

// The window keeps the system's look, light or dark: its secondary and tertiary texts are the
// system text colour made fainter, not the kit's white-on-dark ones.
QColor secondaryText()
{
    QColor c = QGuiApplication::palette().color(QPalette::WindowText);
    c.setAlphaF(0.75);
    return c;
}

// Fainter than secondaryText at 0.6 alpha; used for the footnote.
QColor tertiaryText()
{
    QColor c = QGuiApplication::palette().color(QPalette::WindowText);
    c.setAlphaF(0.6);
    return c;
}

// Symbol icons are tinted with this so they match the button labels in either look.
QColor buttonText() { return QGuiApplication::palette().color(QPalette::ButtonText); }

// An icon-only toolbar button: assistive tools and the tooltip give its name.
QToolButton *toolButton(const QString &symbol, const QString &name)
{
    auto *button = new QToolButton;
    button->setIcon(SymbolIcon::make(symbol, buttonText()));
    button->setToolTip(name);
    button->setAccessibleName(name);
    // StrongFocus lets the icon buttons be reached by Tab as well as by click.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// A button text shows '&' as a shortcut marker; a name from a page must show as written.
QString buttonText(const QString &text)
{
    // Doubling each ampersand makes "A & B" display as written, not as "A  B" with an underlined
    // shortcut letter.
    QString out = text;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Fusion edges an unchecked box in the window colour made darker, which on a dark window is all but
// invisible; the edge is drawn again in the text colour made fainter, which stands out from the window by
// 3:1 or more, light or dark. A keyboard-focused box keeps Fusion's highlighted edge.
class VisibleBoxStyle : public QProxyStyle
{
public:
    static constexpr double kEdgeOpacity = 0.55;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // The base style draws first, so the extra edge is painted on top of Fusion's box.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        const bool focusEdge =
            option->state.testFlag(State_HasFocus) && option->state.testFlag(State_KeyboardFocusChange);
        // Only the check box indicator gets the edge; every other primitive and a keyboard-focused
        // box are left as the base style drew them.
        if (element != PE_IndicatorCheckBox || focusEdge)
            return;
        QColor edge = option->palette.color(QPalette::WindowText);
        edge.setAlphaF(kEdgeOpacity);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        // The half-pixel shift puts a 1-pixel pen on pixel centres, and shrinking by one keeps the
        // whole edge inside the indicator's rectangle.
        painter->translate(0.5, 0.5);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(edge, 1));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

// Holds the page. The page draws no mark of its own when the keyboard focus comes into it by Tab (only a
// focused field or link inside it shows one), so the frame shows where the focus is: a ring in the system's
// highlight colour around the page while the focus is anywhere in it.
class PageFrame : public QWidget
{
public:
    static constexpr int kRing = 2;

    explicit PageFrame(QWidget *content)
    {
        auto *layout = new QVBoxLayout(this);
        // Margins equal to the ring width leave room for the ring, so it never covers the page.
        layout->setContentsMargins(kRing, kRing, kRing, kRing);
        layout->addWidget(content);
        // The application-wide focus signal fires for every focus move; repainting only when the
        // lit state flips keeps that cheap.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            // A null widget means focus left the application, which turns the ring off.
            const bool inside = now && isAncestorOf(now);
            if (inside != m_lit) {
                m_lit = inside;
                update();
            }
        });
    }

    bool lit() const { return m_lit; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_lit)
            return;
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Highlight), kRing));
        // Insetting by half the pen width keeps the full 2-pixel stroke inside the frame.
        p.drawRect(QRectF(rect()).adjusted(kRing / 2.0, kRing / 2.0, -kRing / 2.0, -kRing / 2.0));
    }

private:
    bool m_lit = false;
};

std::unique_ptr<DoubanModel> realModel()
{
    // The real browser is given DoubanSites::isAllowed as its check, and the model also owns an
    // image downloader.
    return std::make_unique<DoubanModel>(std::make_unique<WebEngineBrowser>(&DoubanSites::isAllowed),
                                         std::make_unique<ImageDownload>());
}

}  // namespace

DoubanCollectView::DoubanCollectView(AppModel *app, QWidget *parent)
    : DoubanCollectView([app] { return app->api(); }, realModel(), parent)
{}

DoubanCollectView::DoubanCollectView(ApiSource api, std::unique_ptr<DoubanModel> model, QWidget *parent)
    : QWidget(parent), m_api(std::move(api)), m_model(std::move(model))
{
    setWindowTitle(QStringLiteral("豆瓣采集"));
    setMinimumSize(kMinWidth, kMinHeight);
    auto *root = BareLayout::vbox(this, 0);

    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(10, 10, 10, 10);
    toolbar->setSpacing(8);
    buildToolbar(toolbar);
    root->addLayout(toolbar);
    root->addWidget(divider());
    // The page widget comes from the model's browser; when it has none, an empty widget takes its
    // place so the stack and refresh still work.
    m_page = m_model->web()->view();
    if (!m_page)
        m_page = new QWidget;
    m_pageArea = new QStackedWidget;
    m_pageArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pageArea->addWidget(m_page);
    // The stack holds the page first and the failed notice second; refresh switches between them.
    m_failedNotice = buildFailedNotice();
    m_failedNotice->setObjectName(QStringLiteral("failedNotice"));
    m_pageArea->addWidget(m_failedNotice);
    m_pageFrame = new PageFrame(m_pageArea);
    m_pageFrame->setObjectName(QStringLiteral("pageFrame"));
    // Stretch 1 gives the page all spare height; toolbar and panel keep their natural size.
    root->addWidget(m_pageFrame, 1);
    root->addWidget(divider());
    root->addWidget(buildPanel());

    // The first refresh sets every widget before any change arrives, so nothing starts in an unset
    // state.
    connect(m_model.get(), &DoubanModel::changed, this, &DoubanCollectView::refresh);
    refresh();

    // Closed from the keyboard as other windows are; it only hides, and opening it again brings it back as it was.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
}

DoubanCollectView::~DoubanCollectView()
{
    // The page widget belongs to the browser, which goes with the model.
    if (QWidget *page = m_model->web()->view()) {
        m_pageArea->removeWidget(page);
        page->setParent(nullptr);
    }
    m_model.reset();
}

void DoubanCollectView::showEvent(QShowEvent *event)
{
    // The window opens with the focus on a toolbar button, where keys act at once: the system's look rings
    // it only after a keyboard move, so the window counts as moved by keyboard from the start.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    // The attribute is set before the base show handling so the first focus ring already draws.
    QWidget::showEvent(event);
}

void DoubanCollectView::buildToolbar(QHBoxLayout *row)
{
    m_back = toolButton(QStringLiteral("chevron.left"), QStringLiteral("后退"));
    m_forward = toolButton(QStringLiteral("chevron.right"), QStringLiteral("前进"));
    m_reload = toolButton(QStringLiteral("arrow.clockwise"), QStringLiteral("刷新"));
    auto *home = new QPushButton(QStringLiteral("豆瓣电影"));
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("在豆瓣搜索电影（也可以直接用页面上的搜索框）"));
    m_search->setAccessibleName(m_search->placeholderText());
    auto *search = new QPushButton(QStringLiteral("搜索"));
    // Toolbar order: back, forward, reload, home, then the search field taking the spare width,
    // then the search button.
    for (QWidget *w : std::initializer_list<QWidget *>{m_back, m_forward, m_reload, home})
        row->addWidget(w);
    row->addWidget(m_search, 1);
    row->addWidget(search);

    Browser *web = m_model->web();
    // Navigation buttons call the browser directly; their enabled state comes from the model in
    // refresh.
    connect(m_back, &QToolButton::clicked, web, &Browser::back);
    connect(m_forward, &QToolButton::clicked, web, &Browser::forward);
    // Reload in both looks: the page loads again; a load in progress is not stopped.
    connect(m_reload, &QToolButton::clicked, web, &Browser::reload);
    // The home button loads the start page through the model, not the browser.
    connect(home, &QPushButton::clicked, this, [this] { m_model->load(DoubanSites::startPage().toString()); });
    // Enter in the field and the search button run the same search with the field's current text.
    const auto doSearch = [this] { m_model->search(m_search->text()); };
    connect(m_search, &QLineEdit::returnPressed, this, doSearch);
    connect(search, &QPushButton::clicked, this, doSearch);
}

QWidget *DoubanCollectView::buildFailedNotice()
{
    auto *notice = new QWidget;
    notice->setAccessibleName(kFailedTitle);
    auto *column = new QVBoxLayout(notice);
    column->setSpacing(10);
    // One unit of stretch above and two below place the icon, title and hint a little above
    // centre.
    column->addStretch(1);
    auto *icon = PlainLabel::make();
    icon->setPixmap(
        SymbolIcon::make(QStringLiteral("exclamationmark.triangle.fill"), secondaryText()).pixmap(QSize(40, 40)));
    icon->setAlignment(Qt::AlignCenter);
    auto *title = PlainLabel::make(kFailedTitle);
    setPointSize(title, 16, QFont::DemiBold);
    title->setAlignment(Qt::AlignCenter);
    auto *hint = PlainLabel::make(kFailedHint);
    setPointSize(hint, 12.5);
    TextColor::set(hint, secondaryText());
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    for (QLabel *label : {icon, title, hint})
        column->addWidget(label);
    column->addStretch(2);
    return notice;
}

QWidget *DoubanCollectView::buildPanel()
{
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    // Sections in order: collect row, progress, missing people, outline, message, footnote;
    // refresh shows or hides each one.
    column->addLayout(collectRow());
    column->addWidget(progressSection());
    column->addWidget(missingSection());
    column->addWidget(outlineSection());
    column->addWidget(messageSection());
    column->addWidget(footnote());
    return panel;
}

QHBoxLayout *DoubanCollectView::collectRow()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_statusIcon = PlainLabel::make();
    m_statusIcon->setObjectName(QStringLiteral("statusIcon"));
    m_status = new ElidingLabel(Qt::ElideRight);
    m_maxPeople = new QSpinBox;
    // 0 to 60 people in steps of 5; the model's value is written back here by refresh.
    m_maxPeople->setRange(0, 60);
    m_maxPeople->setSingleStep(5);
    m_maxPeople->setPrefix(QStringLiteral("最多采集 "));
    m_maxPeople->setSuffix(QStringLiteral(" 位影人"));
    m_maxPeople->setToolTip(QStringLiteral("导演、编剧排在前面，然后是演员。人越多，读取越慢（每位约 2 秒）"));
    m_maxPeople->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_recollect = new QCheckBox(QStringLiteral("已采集过的也重新采集"));
    auto *boxStyle = new VisibleBoxStyle;
    // setStyle does not take ownership of the style, so parenting it to the check box frees it
    // with the box.
    boxStyle->setParent(m_recollect);
    m_recollect->setStyle(boxStyle);
    m_recollect->setToolTip(QStringLiteral("默认已经采集过的会跳过，不重复读取和上传"));
    m_collectPerson = new QPushButton(QStringLiteral("采集这位"));
    m_collectPerson->setIcon(SymbolIcon::make(QStringLiteral("person.crop.circle.badge.plus"), buttonText()));
    m_collectPerson->setToolTip(QStringLiteral("只采集眼前这位演员 / 导演：生日、性别、出生地、简介、头像"));
    m_collectFilm = new QPushButton(QStringLiteral("采集这部"));
    m_collectFilm->setIcon(SymbolIcon::make(QStringLiteral("square.and.arrow.down"), buttonText()));
    m_collectFilm->setDefault(true);
    row->addWidget(m_statusIcon);
    row->addWidget(m_status, 1);
    row->addWidget(m_maxPeople);
    row->addWidget(m_recollect);
    row->addWidget(m_collectPerson);
    row->addWidget(m_collectFilm);
    // The equality checks break the loop in which refresh sets the control, the change reaches the
    // model, the model emits changed and refresh runs again.
    connect(m_maxPeople, &QSpinBox::valueChanged, this, [this](int value) {
        if (value != m_model->maxPeople())
            m_model->setMaxPeople(value);
    });
    connect(m_recollect, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_model->recollect())
            m_model->setRecollect(on);
    });
    // m_api() is called at click time, so each collect gets the current API.
    connect(m_collectPerson, &QPushButton::clicked, this, [this] { m_model->collectPerson(m_api()); });
    // The film collect passes the model's own recollect flag, which the check box keeps in step.
    connect(m_collectFilm, &QPushButton::clicked, this, [this] { m_model->collect(m_api(), m_model->recollect()); });
    return row;
}

QWidget *DoubanCollectView::progressSection()
{
    m_progressRow = new QWidget;
    auto *progress = BareLayout::vbox(m_progressRow);
    m_progress = new FlowProgress(0, false);
    m_progress->setAccessibleName(QStringLiteral("采集进度"));
    m_progressText = PlainLabel::make();
    setPointSize(m_progressText, 12);
    TextColor::set(m_progressText, secondaryText());
    progress->addWidget(m_progress);
    progress->addWidget(m_progressText);
    return m_progressRow;
}

QWidget *DoubanCollectView::missingSection()
{
    m_missing = new QWidget;
    auto *missing = BareLayout::vbox(m_missing, 4);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    m_missingHeading = PlainLabel::make();
    setPointSize(m_missingHeading, 12, QFont::DemiBold);
    TextColor::set(m_missingHeading, Theme::accent());
    m_stop = new QPushButton(QStringLiteral("停止"));
    m_startBatch = new QPushButton(QStringLiteral("一键补采全部"));
    m_startBatch->setIcon(SymbolIcon::make(QStringLiteral("arrow.triangle.2.circlepath"), buttonText()));
    m_startBatch->setToolTip(
        QStringLiteral("依次在窗口里打开每位的页面、读取、保存，不用一个个点。遇到验证会停下等你。"));
    heading->addWidget(m_missingHeading);
    heading->addWidget(m_stop);
    heading->addWidget(m_startBatch);
    heading->addStretch(1);
    missing->addLayout(heading);
    // The name row always ends with the "more" label and a stretch; name buttons are inserted
    // before these two items and refreshNames removes all others.
    m_names = new QHBoxLayout;
    m_names->setSpacing(6);
    m_moreNames = PlainLabel::make();
    setPointSize(m_moreNames, 11);
    TextColor::set(m_moreNames, secondaryText());
    m_names->addWidget(m_moreNames);
    m_names->addStretch(1);
    missing->addLayout(m_names);
    // Stop only sets the model's flag; the batch itself decides when to end.
    connect(m_stop, &QPushButton::clicked, this, [this] { m_model->setBatchStop(true); });
    connect(m_startBatch, &QPushButton::clicked, this, [this] { m_model->collectAllMissing(m_api()); });
    return m_missing;
}

QWidget *DoubanCollectView::outlineSection()
{
    m_outlineRow = new QWidget;
    auto *outline = BareLayout::hbox(m_outlineRow);
    auto *outlineText = PlainLabel::make(QStringLiteral("有页面没认出内容"));
    setPointSize(outlineText, 12);
    TextColor::set(outlineText, Theme::accent());
    auto *copy = new QPushButton(QStringLiteral("复制页面结构"));
    outline->addWidget(outlineText);
    outline->addWidget(copy);
    outline->addStretch(1);
    connect(copy, &QPushButton::clicked, this, &DoubanCollectView::copyOutline);
    return m_outlineRow;
}

QLabel *DoubanCollectView::messageSection()
{
    m_message = PlainLabel::make();
    m_message->setWordWrap(true);
    // Selectable and focusable, so a message can be reached by keyboard and copied.
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_message->setFocusPolicy(Qt::StrongFocus);
    setPointSize(m_message, 12.5);
    return m_message;
}

QLabel *DoubanCollectView::footnote()
{
    auto *footnote = PlainLabel::make(kFootnote);
    footnote->setWordWrap(true);
    setPointSize(footnote, 11);
    TextColor::set(footnote, tertiaryText());
    return footnote;
}

QString DoubanCollectView::statusText(bool onMoviePage, bool onPersonPage, const QString &pageTitle)
{
    QString title = pageTitle;
    if (onMoviePage)
        return QStringLiteral("当前是影片页：") + title.remove(QStringLiteral(" (豆瓣)"));
    if (onPersonPage)
        return QStringLiteral("当前是影人页：") + title.remove(QStringLiteral(" - 豆瓣电影"));
    return QStringLiteral("先登录豆瓣、搜索并打开某部影片的详情页");
}

// m_pageFrame is always the PageFrame made in the constructor, which makes the downcast hold.
bool DoubanCollectView::showsPageFocus() const { return static_cast<const PageFrame *>(m_pageFrame)->lit(); }

QString DoubanCollectView::statusText() const
{
    return statusText(m_model->onMoviePage(), m_model->onPersonPage(), m_model->pageTitle());
}

QColor DoubanCollectView::messageColor(int kind)
{
    // Clamping maps a kind below Neutral to Neutral and one above Failure to Failure; any value in
    // range without a case, Neutral among them, gets the plain window text colour.
    switch (std::clamp<int>(kind, DoubanModel::Neutral, DoubanModel::Failure)) {
    case DoubanModel::Success: return Theme::ok();
    case DoubanModel::Attention: return Theme::accent();
    case DoubanModel::Failure: return Theme::bad();
    default: return QGuiApplication::palette().color(QPalette::WindowText);
    }
}

void DoubanCollectView::refresh()
{
    DoubanModel &m = *m_model;
    // A page that did not load shows the notice in its place until the next load begins.
    m_pageArea->setCurrentWidget(m.web()->loadFailed() ? m_failedNotice : m_page);
    m_back->setEnabled(m.canGoBack());
    m_forward->setEnabled(m.canGoForward());
    // While loading, reload shows a cross icon but still triggers a reload, as connected in
    // buildToolbar.
    const QString reloadSymbol = m.loading() ? QStringLiteral("xmark") : QStringLiteral("arrow.clockwise");
    // Icons are rebuilt only when the symbol name changes, since refresh runs on every model
    // change.
    if (reloadSymbol != m_reloadSymbol) {
        m_reloadSymbol = reloadSymbol;
        m_reload->setIcon(SymbolIcon::make(reloadSymbol, buttonText()));
    }

    const bool onPage = m.onMoviePage() || m.onPersonPage();
    const QString statusSymbol = onPage ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("info.circle");
    if (statusSymbol != m_statusSymbol) {
        m_statusSymbol = statusSymbol;
        // The status icon is one text line high and rendered at the screen's pixel ratio so it
        // stays sharp.
        const int side = m_statusIcon->fontMetrics().height();
        m_statusIcon->setPixmap(SymbolIcon::make(statusSymbol, onPage ? Theme::ok() : secondaryText())
                                    .pixmap(QSize(side, side), devicePixelRatioF()));
    }
    m_status->setFullText(statusText());
    // Setting only on difference avoids emitting valueChanged when nothing changed.
    if (m_maxPeople->value() != m.maxPeople())
        m_maxPeople->setValue(m.maxPeople());
    m_maxPeople->setAccessibleName(QStringLiteral("最多采集 %1 位影人").arg(m.maxPeople()));
    // setChecked emits toggled only when the state actually changes, so this does not loop back to
    // the model.
    m_recollect->setChecked(m.recollect());
    m_collectPerson->setVisible(m.onPersonPage());
    m_collectPerson->setEnabled(!m.busy());
    m_collectFilm->setText(m.busy() ? QStringLiteral("采集中…") : QStringLiteral("采集这部"));
    // Collecting a film needs a movie page and no collect already running.
    m_collectFilm->setEnabled(m.onMoviePage() && !m.busy());

    m_progressRow->setVisible(m.busy());
    m_progress->setValue(m.progressValue());
    m_progressText->setText(m.progressText());

    // The section is hidden when the list is empty; the heading count is the full list size.
    m_missing->setVisible(!m.needDetail().isEmpty());
    m_missingHeading->setText(QStringLiteral("没采集到详细资料的影人（%1）").arg(m.needDetail().size()));
    m_stop->setVisible(m.batchRunning());
    m_startBatch->setVisible(!m.batchRunning());
    m_startBatch->setEnabled(!m.busy());
    refreshNames();

    m_outlineRow->setVisible(!m.lastOutline().isEmpty());
    m_message->setVisible(!m.message().isEmpty());
    m_message->setText(m.message());
    TextColor::set(m_message, messageColor(m.messageKind()));
}

void DoubanCollectView::refreshNames()
{
    const NeedDetailList &need = m_model->needDetail();
    // An unchanged list keeps the existing buttons instead of deleting and recreating them on
    // every refresh.
    if (need == m_shownNames)
        return;
    m_shownNames = need;
    // Everything but the last two items, the "more" label and the stretch, is removed along with
    // its widget.
    while (m_names->count() > 2) {
        QLayoutItem *item = m_names->takeAt(0);
        delete item->widget();
        delete item;
    }
    // At most kNameButtons buttons are shown; with 12 names and a limit of 8 the row has 8 buttons
    // and the label counts 12.
    const int shown = int(std::min<qsizetype>(need.size(), kNameButtons));
    for (int i = 0; i < shown; ++i) {
        const NeedDetail entry = need.at(i);
        auto *button = new QPushButton(buttonText(entry.name));
        button->setAccessibleName(entry.name);
        // The reason is turned into rich text from plain text, so markup-like characters in it
        // show literally.
        button->setToolTip(Qt::convertFromPlainText(entry.why));
        m_names->insertWidget(i, button);
        // A widget added to an already visible layout stays hidden until shown explicitly.
        button->show();
        connect(button, &QPushButton::clicked, this, [this, id = entry.id] {
            // The id is captured by value; when no person page can be made from it, the click does
            // nothing.
            if (const auto page = DoubanSites::personPage(id, false))
                m_model->load(page->toString());
        });
    }
    m_moreNames->setVisible(need.size() > kNameButtons);
    // The label gives the total count, not the number left over.
    m_moreNames->setText(QStringLiteral("等 %1 位").arg(need.size()));
}

void DoubanCollectView::copyOutline()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_model->lastOutline());
    // The confirmation goes through the model, so it appears in the message label on the next
    // refresh with the success colour.
    m_model->say(QStringLiteral("已复制，粘贴发给我就行"), DoubanModel::Success);
}
