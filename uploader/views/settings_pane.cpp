/*
 * Builds the left settings pane: a header with the server version, a scrolling column of option
 * sections, and a footer with the account and the log-out button. Each control writes through
 * edit, which copies the model's JobOptions, applies one change, and calls setOptions only when
 * the copy differs. The model's and the queue's changed signals both call sync. Sync writes every
 * control back from the model, using blocked signals or quiet setters so the refresh does not loop
 * back into edit. showEvent applies the server's watermark default, and choosePoster sets the
 * poster path from a file dialog.
 */
#include "uploader/views/settings_pane.h"

#include "qt/kit/easing.h"
#include "qt/kit/fonts.h"
#include "qt/kit/ghost_button_style.h"
#include "qt/kit/theme.h"
#include "qt/widgets/app_mark.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/plain_label.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/eliding_label.h"
#include "uploader/components/file_picker.h"
#include "uploader/components/focus_follower.h"
#include "uploader/components/inline_field.h"
#include "uploader/components/pop_up_picker.h"
#include "uploader/components/reveal_box.h"
#include "uploader/components/segmented_choice.h"
#include "uploader/components/stepper.h"
#include "uploader/components/switch_toggle.h"
#include "uploader/components/symbol_label.h"
#include "uploader/components/theme_line.h"
#include "uploader/core/app_model.h"
#include "uploader/views/remote_group.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextBoundaryFinder>

namespace {

const QString kOriginalNote = QStringLiteral("不缩放不降码率，H.264/H.265 直接切片，最快");
const QString kPosterHint = QStringLiteral("竖版图片最好（会裁成 2:3），JPG / PNG，10MB 以内，视频入库后自动传上去");
const QString kPosterChosen =
    QStringLiteral("只用于接下来添加的影片，添加后自动清空；一次添加多部时它们会用同一张，建议一部一部添加");
const QString kConnecting = QStringLiteral("连接中…");
// Once a start-up read has failed the pane no longer claims to be connecting; the list says why.
const QString kNotConnected = QStringLiteral("连接失败");

// While there is no config, the label reads as connecting until the model reports a load error,
// and as failed after that.
QString unconnectedText(const AppModel &model) { return model.loadError().isEmpty() ? kConnecting : kNotConnected; }

// A one-pixel divider; autoFillBackground is needed for the palette's Window colour to be painted
// at all.
QWidget *rule(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, ThemeLine::color());
    line->setPalette(pal);
    return line;
}

QString firstCharacterUpper(const QString &name)
{
    // Grapheme boundaries keep a character made of several code points whole, so a base letter
    // plus a combining accent comes out as one uppercased character. An empty name has no boundary
    // past 0, so the badge gets empty text.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? name.left(end).toUpper() : QString();
}

// The round account badge with the name's first character.
class Badge : public QWidget
{
public:
    // Fixed square size so drawEllipse over rect() gives a circle.
    explicit Badge(QWidget *parent) : QWidget(parent) { setFixedSize(28, 28); }
    void setText(const QString &text)
    {
        m_text = text;
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::accentGradient(QRectF(rect())));
        p.drawEllipse(QRectF(rect()));
        p.setPen(Qt::white);
        p.setFont(Fonts::system(12, Fonts::Weight::Bold));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// A PopUpPicker returned as its QComboBox base; it expands across the column's width but keeps its
// own height.
QComboBox *picker(const QString &name, QWidget *parent)
{
    auto *box = new PopUpPicker(parent);
    box->setAccessibleName(name);
    box->setFont(Fonts::system(13));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

}  // namespace

// Built top to bottom: header, divider, scrolling options taking all spare height (stretch 1),
// divider, footer.
SettingsPane::SettingsPane(AppModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *column = BareLayout::vbox(this, 0);
    QWidget *top = header();
    top->setContentsMargins(18, 18, 18, 14);
    column->addWidget(top);
    column->addWidget(rule(this));

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Both bars are hidden; setWidgetResizable makes the body follow the viewport's width, so
    // nothing needs to scroll sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // A click gives it the keys that scroll it, but Tab passes it by, as it shows no mark of its own: each
    // option scrolls into view as the focus reaches it, from wherever it comes. Focusable still, so assistive
    // tools need a name for it: the options' heading.
    scroll->setFocusPolicy(Qt::ClickFocus);
    scroll->setAccessibleName(QStringLiteral("新任务使用的选项"));
    QWidget *body = options();
    scroll->setWidget(body);
    new FocusFollower(scroll);
    // The pane's glass shows through; setWidget turned the body's own fill on.
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    column->addWidget(rule(this));
    QWidget *bottom = footer();
    bottom->setContentsMargins(14, 12, 14, 12);
    column->addWidget(bottom);

    // The queue's signal is needed because the concurrency stepper writes the queue directly, not
    // the options.
    connect(m_model, &AppModel::changed, this, &SettingsPane::sync);
    connect(m_model->queue(), &Queue::changed, this, &SettingsPane::sync);
    // Fills every control once, since both signals only fire on later changes.
    sync();
}

QWidget *SettingsPane::header()
{
    auto *box = new QWidget(this);
    auto *row = BareLayout::hbox(box, 10);
    row->addWidget(new AppMark(28, false, box));
    // Created without a parent; addLayout below adopts it.
    auto *texts = BareLayout::vbox(nullptr, 1);
    texts->addWidget(
        PlainLabel::make(QStringLiteral("Velmora Tavo"), Fonts::rounded(15, Fonts::Weight::Heavy), Qt::white, box));
    m_version = PlainLabel::make(kConnecting, Fonts::system(11), Theme::text3(), box);
    m_version->setObjectName(QStringLiteral("versionLabel"));
    texts->addWidget(m_version);
    row->addLayout(texts, 1);
    return box;
}

QWidget *SettingsPane::group(const QString &title, const QString &symbol, std::initializer_list<QWidget *> content)
{
    // Parentless until the caller adds it to a layout.
    auto *box = new QWidget;
    auto *column = BareLayout::vbox(box, 8);
    auto *label = new SymbolLabel(symbol, title, Fonts::system(12, Fonts::Weight::Medium), Theme::text2(), box);
    column->addWidget(label);
    for (QWidget *w : content)
        column->addWidget(w);
    // The title names the section's first control (a picker reads out its choice as its name).
    if (content.size() > 0)
        label->setBuddy(*content.begin());
    return box;
}

QWidget *SettingsPane::options()
{
    auto *area = new QWidget;
    auto *column = BareLayout::vbox(area, 20);
    area->setContentsMargins(18, 0, 18, 16);

    QLabel *caption = PlainLabel::make(QStringLiteral("新任务使用的选项"), Fonts::system(11, Fonts::Weight::Semibold),
                                       Theme::text3(), area);
    QFont spaced = caption->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    caption->setFont(spaced);
    caption->setContentsMargins(0, 16, 0, 0);
    column->addWidget(caption);

    // Items are filled and refilled by syncCategories, not here.
    m_category = picker(QStringLiteral("分类"), area);
    m_category->setObjectName(QStringLiteral("categoryPicker"));
    // activated fires only on a user's choice, so the setCurrentIndex calls in syncCategories
    // never reach edit.
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        // Each item's data is its category id; the 未分类 item added in syncCategories carries 0.
        const qint64 id = m_category->itemData(index).toLongLong();
        edit([id](JobOptions &o) { o.categoryID = id; });
    });
    column->addWidget(group(QStringLiteral("分类"), QStringLiteral("folder"), {m_category}));

    // The starting selection is read from the options; each sync overwrites it.
    m_profile = new SegmentedChoice(m_model->options().profile,
                                    {{QStringLiteral("default"), QStringLiteral("按服务器")},
                                     {QStringLiteral("original"), QStringLiteral("原画质")}},
                                    area);
    m_profile->setObjectName(QStringLiteral("profileChoice"));
    m_profile->setAccessibleName(QStringLiteral("转码方式"));
    connect(m_profile, &Segmented::selectionWritten, this,
            [this](const QString &value) { edit([value](JobOptions &o) { o.profile = value; }); });
    m_profileNote = PlainLabel::wrapping(QString(), Fonts::system(11), Theme::text3(), area);
    m_profileNote->setObjectName(QStringLiteral("profileNoteLabel"));
    column->addWidget(group(QStringLiteral("转码方式"), QStringLiteral("dial.medium"), {m_profile, m_profileNote}));

    m_preset = picker(QStringLiteral("编码速度"), area);
    m_preset->setObjectName(QStringLiteral("presetPicker"));
    // The first entry's empty value stands for the server's own preset; sync finds the current
    // entry by matching options.preset against this data.
    const QList<std::pair<QString, QString>> presets = {{QStringLiteral("按服务器设置"), QString()},
                                                        {QStringLiteral("更快"), QStringLiteral("veryfast")},
                                                        {QStringLiteral("均衡"), QStringLiteral("medium")},
                                                        {QStringLiteral("体积更小（慢）"), QStringLiteral("slow")}};
    for (const auto &[title, value] : presets)
        m_preset->addItem(title, value);
    connect(m_preset, &QComboBox::activated, this, [this](int index) {
        const QString value = m_preset->itemData(index).toString();
        edit([value](JobOptions &o) { o.preset = value; });
    });
    column->addWidget(group(QStringLiteral("编码速度"), QStringLiteral("speedometer"), {m_preset}));

    m_watermark = new SwitchToggle(QStringLiteral("drop.halffull"), QStringLiteral("加水印"), area);
    m_watermark->setObjectName(QStringLiteral("watermarkSwitch"));
    // toggled fires on programmatic changes too, which is why sync uses setCheckedQuietly.
    connect(m_watermark, &QAbstractButton::toggled, this,
            [this](bool on) { edit([on](JobOptions &o) { o.watermark = on; }); });
    column->addWidget(m_watermark, 0, Qt::AlignLeft);

    column->addWidget(seriesSection());
    column->addWidget(posterSection());

    auto *remote = new RemoteGroup(m_model->remote(), area);
    column->addWidget(group(QStringLiteral("在线电脑"), QStringLiteral("desktopcomputer"), {remote}));

    // Range 1 to 4. valueEdited goes straight to the queue, bypassing edit; the queue's changed
    // signal then re-syncs the label.
    m_concurrency = new Stepper(1, 4, area);
    m_concurrency->setObjectName(QStringLiteral("concurrencyStepper"));
    m_concurrency->setAccessibleDescription(QStringLiteral("同时处理"));
    connect(m_concurrency, &Stepper::valueEdited, m_model->queue(), &Queue::setConcurrency);
    m_concurrency->labelWidget()->setFont(Fonts::system(13));
    column->addWidget(
        group(QStringLiteral("同时处理"), QStringLiteral("square.stack.3d.up"),
              {m_concurrency, PlainLabel::wrapping(QStringLiteral("转码很吃 CPU，一般 1 个就够；下载多的话可以调大"),
                                                   Fonts::system(11), Theme::text3(), area)}));
    column->addStretch(1);
    return area;
}

QWidget *SettingsPane::seriesSection()
{
    m_series = inlineField(QStringLiteral("剧名，留空为单独影片"));
    m_series->setObjectName(QStringLiteral("seriesField"));
    // Blanks alone (a slip of the space bar) are no series; the field keeps what is typed.
    connect(m_series, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Only the trimmed title is compared and stored: typing a trailing space after "山海" trims
        // back to "山海", equals the stored title, and makes no edit.
        const QString title = text.trimmed();
        if (title != m_model->options().seriesTitle)
            edit([title](JobOptions &o) { o.seriesTitle = title; });
    });
    auto *rowsContent = new QWidget;
    auto *rows = BareLayout::vbox(rowsContent, 8);
    // Range 0 to 99; 0 is shown by sync as 季：按文件名识别.
    m_season = new Stepper(0, 99, rowsContent);
    m_season->setObjectName(QStringLiteral("seasonStepper"));
    m_season->setAccessibleDescription(QStringLiteral("季"));
    connect(m_season, &Stepper::valueEdited, this, [this](int v) { edit([v](JobOptions &o) { o.season = v; }); });
    m_episode = new Stepper(0, 9999, rowsContent);
    m_episode->setObjectName(QStringLiteral("episodeStepper"));
    m_episode->setAccessibleDescription(QStringLiteral("集"));
    // 0 on the stepper is automatic numbering, stored as no episode.
    connect(m_episode, &Stepper::valueEdited, this,
            [this](int v) { edit([v](JobOptions &o) { o.episode = v == 0 ? std::nullopt : std::optional<int>(v); }); });
    m_episodeNote = PlainLabel::wrapping(QString(), Fonts::system(11), Theme::text3(), rowsContent);
    m_episodeNote->setObjectName(QStringLiteral("episodeNote"));
    rows->addWidget(m_season);
    rows->addWidget(m_episode);
    rows->addWidget(m_episodeNote);
    // The rows slide in and out as a series title is typed or cleared.
    m_seriesRows = new RevealBox(rowsContent, Timing::eased(Easing::easeOut(), kSeriesRowsSeconds),
                                 RevealBox::Look{true, true, true, true});
    m_seriesRows->setObjectName(QStringLiteral("seriesRows"));
    // Hidden at construction; sync then shows or hides the rows from the series title.
    m_seriesRows->setShown(false, false);
    return group(QStringLiteral("放进剧集（可选）"), QStringLiteral("rectangle.stack"), {m_series, m_seriesRows});
}

QWidget *SettingsPane::posterSection()
{
    auto *row = new QWidget;
    auto *line = BareLayout::hbox(row, 8);
    // Empty text here; sync sets 选择图片 or 更换.
    m_posterButton = new StyledButton(QString(), GhostButtonStyle(Qt::white).look(), row);
    m_posterButton->setObjectName(QStringLiteral("posterButton"));
    m_posterButton->setFont(Fonts::system(12.5));
    m_posterButton->setSymbol(QStringLiteral("photo.badge.plus"));
    connect(m_posterButton, &QAbstractButton::clicked, this, &SettingsPane::choosePoster);
    m_posterName = new ElidingLabel(Qt::ElideMiddle, row);
    m_posterName->setObjectName(QStringLiteral("posterName"));
    PlainLabel::dress(m_posterName, Fonts::system(12), Theme::text2());
    // Derived from the ghost look, but with clear glass, no tint and 2 px padding, so it reads as
    // a bare symbol beside the file name.
    ButtonLook clearLook = GhostButtonStyle(Theme::text3()).look();
    clearLook.glass.kind = GlassLook::Kind::Clear;
    clearLook.glass.tint = QColor();
    clearLook.horizontalPadding = 2;
    m_posterClear = new StyledButton(QString(), clearLook, row);
    m_posterClear->setObjectName(QStringLiteral("posterClear"));
    m_posterClear->setSymbol(QStringLiteral("xmark.circle.fill"));
    m_posterClear->setToolTip(QStringLiteral("清除海报"));
    m_posterClear->setAccessibleName(QStringLiteral("清除海报"));
    connect(m_posterClear, &QAbstractButton::clicked, this,
            [this] { edit([](JobOptions &o) { o.posterPath.reset(); }); });
    line->addWidget(m_posterButton);
    line->addWidget(m_posterName, 1);
    line->addWidget(m_posterClear);
    line->addStretch(0);
    // No parent here; group's layout takes it over.
    m_posterNote = PlainLabel::wrapping(QString(), Fonts::system(11), Theme::text3());
    m_posterNote->setObjectName(QStringLiteral("posterNote"));
    return group(QStringLiteral("海报（可选）"), QStringLiteral("photo"), {row, m_posterNote});
}

QWidget *SettingsPane::footer()
{
    auto *box = new QWidget(this);
    auto *row = BareLayout::hbox(box, 10);
    m_badge = new Badge(box);
    row->addWidget(m_badge);
    auto *texts = BareLayout::vbox(nullptr, 1);
    m_account = PlainLabel::make(QString(), Fonts::system(12.5, Fonts::Weight::Semibold), Qt::white, box);
    m_account->setObjectName(QStringLiteral("accountName"));
    m_accountState = PlainLabel::make(kConnecting, Fonts::system(10.5), Theme::text3(), box);
    m_accountState->setObjectName(QStringLiteral("accountState"));
    texts->addWidget(m_account);
    texts->addWidget(m_accountState);
    row->addLayout(texts);
    row->addStretch(1);
    m_logout = new StyledButton(QString(), GhostButtonStyle(Qt::white).look(), box);
    m_logout->setObjectName(QStringLiteral("logoutButton"));
    m_logout->setSymbol(QStringLiteral("rectangle.portrait.and.arrow.right"));
    m_logout->setToolTip(QStringLiteral("退出登录"));
    m_logout->setAccessibleName(QStringLiteral("退出登录"));
    connect(m_logout, &QAbstractButton::clicked, this, [this] {
        // A function set through setLogout replaces the model's logout; without one, the click
        // logs out at once.
        if (m_logoutAction)
            m_logoutAction();
        else
            m_model->logout();
    });
    row->addWidget(m_logout);
    return box;
}

// The change runs on a copy, and setOptions is called only on a real difference. Choosing the
// category that is already set therefore emits nothing and triggers no sync.
void SettingsPane::edit(const std::function<void(JobOptions &)> &change)
{
    JobOptions options = m_model->options();
    change(options);
    if (!(options == m_model->options()))
        m_model->setOptions(options);
}

// Either the fixed note for original, or the server's renditions joined with " / ". For example,
// renditions 1080p and 720p with hevc on give "1080p / 720p + H.265" plus the skip remark. With no
// config the note is empty, and sync hides the label.
QString SettingsPane::profileNote() const
{
    const JobOptions &options = m_model->options();
    if (options.profile == QLatin1String("original"))
        return kOriginalNote;
    const std::optional<LocalConfig> &config = m_model->config();
    if (!config)
        return {};
    QStringList names;
    for (const Rendition &r : config->transcode.renditions)
        names << r.name;
    QString note = names.join(QStringLiteral(" / "));
    if (config->transcode.hevc)
        note += QStringLiteral(" + H.265");
    return note + QStringLiteral("（比源视频大的档位自动跳过）");
}

// m_badge is stored as a plain QWidget but is only ever the Badge made in footer, so the cast
// holds.
QString SettingsPane::badgeText() const { return static_cast<Badge *>(m_badge)->text(); }

void SettingsPane::syncCategories()
{
    QList<Category> shown;
    // Index 0 is the 未分类 placeholder, so the comparison starts at 1 and matches the model's list
    // item for item.
    for (int i = 1; i < m_category->count(); ++i)
        shown.append(Category{m_category->itemData(i).toLongLong(), m_category->itemText(i)});
    // The list is rebuilt only when it is empty or differs from the model, so the syncs triggered
    // by each option edit leave the popup as it is.
    if (m_category->count() == 0 || shown != m_model->categories()) {
        const QSignalBlocker block(m_category);
        m_category->clear();
        m_category->addItem(QStringLiteral("未分类"), qint64(0));
        for (const Category &c : m_model->categories())
            m_category->addItem(c.name, c.id);
    }
    const QSignalBlocker block(m_category);
    // An id the server no longer lists leaves the picker without a choice; the value stays.
    m_category->setCurrentIndex(m_category->findData(m_model->options().categoryID));
}

void SettingsPane::sync()
{
    const JobOptions &options = m_model->options();
    const std::optional<LocalConfig> &config = m_model->config();
    m_version->setText(config ? QStringLiteral("服务器 ") + config->version : unconnectedText(*m_model));

    syncCategories();
    m_profile->setSelection(options.profile);
    m_profileNote->setText(profileNote());
    // An empty note (original not chosen, no config yet) takes no space.
    m_profileNote->setVisible(!m_profileNote->text().isEmpty());
    {
        const QSignalBlocker block(m_preset);
        m_preset->setCurrentIndex(m_preset->findData(options.preset));
    }
    // The switch only appears when the server has a watermark image to apply.
    m_watermark->setVisible(config && config->has_watermark_image);
    m_watermark->setCheckedQuietly(options.watermark);

    // The text is rewritten only when its trimmed form differs, so trailing spaces and the cursor
    // survive the sync that the user's own typing triggered.
    if (m_series->text().trimmed() != options.seriesTitle) {
        const QSignalBlocker block(m_series);
        m_series->setText(options.seriesTitle);
    }
    m_seriesRows->setShown(!options.seriesTitle.isEmpty());
    m_season->setValueQuietly(options.season);
    m_season->setLabel(options.season != 0 ? QStringLiteral("第 %1 季").arg(options.season)
                                           : QStringLiteral("季：按文件名识别"));
    // No episode and 0 are the same to the stepper and the labels.
    const int episode = options.episode.value_or(0);
    m_episode->setValueQuietly(episode);
    m_episode->setLabel(episode != 0 ? QStringLiteral("从第 %1 集开始").arg(episode) : QStringLiteral("集数：自动"));
    // With episode 5 this reads 第 5、6、7… 集.
    m_episodeNote->setText(episode != 0
                               ? QStringLiteral("这一批按列表顺序依次编成第 %1、%2、%3… 集，不看文件名")
                                     .arg(episode)
                                     .arg(episode + 1)
                                     .arg(episode + 2)
                               : QStringLiteral("自动：按文件名识别（E05、第05集），认不出就接在这部剧最后一集后面"));

    const bool poster = options.posterPath.has_value();
    m_posterButton->setText(poster ? QStringLiteral("更换") : QStringLiteral("选择图片"));
    // Read out alone, "更换" would not say what it changes.
    m_posterButton->setAccessibleName(poster ? QStringLiteral("更换海报") : QString());
    // Only the file name is shown; the stored path keeps the full location.
    const QString posterName = poster ? QFileInfo(*options.posterPath).fileName() : QString();
    m_posterName->setFullText(posterName);
    m_posterName->setToolTip(posterName.toHtmlEscaped());  // the whole name where it is cut
    m_posterName->setVisible(poster);
    m_posterClear->setVisible(poster);
    m_posterNote->setText(poster ? kPosterChosen : kPosterHint);

    // The quiet setter keeps this write from emitting valueEdited back to the queue.
    m_concurrency->setValueQuietly(m_model->queue()->concurrency());
    m_concurrency->setLabel(QStringLiteral("%1 个任务").arg(m_model->queue()->concurrency()));

    // The username from me() is preferred; before it is known, the name held by the model is
    // shown.
    const QString name = m_model->me() ? m_model->me()->username : m_model->username();
    m_account->setText(name);
    static_cast<Badge *>(m_badge)->setText(firstCharacterUpper(name));
    m_accountState->setText(config ? QStringLiteral("已连接") : unconnectedText(*m_model));
}

void SettingsPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The server's watermark default applies each time the pane comes on screen, never later.
    const std::optional<LocalConfig> &config = m_model->config();
    // Only ever switches the option on: when it is already on nothing happens, and when the
    // server's default works out to off the edit changes nothing.
    if (!m_model->options().watermark && config) {
        const bool on = config->watermark.enabled && config->has_watermark_image;
        edit([on](JobOptions &o) { o.watermark = on; });
    }
}

void SettingsPane::choosePoster()
{
    FilePicker::Ask ask;
    ask.mode = FilePicker::Mode::File;
    ask.title = ask.acceptText = QStringLiteral("选择海报");
    ask.nameFilters = {QStringLiteral("图片 (*.png *.jpg *.jpeg *.webp *.gif)")};
    // A cancelled dialog yields no value and no edit. edit runs the lambda before returning, so
    // capturing path by reference holds; only the first chosen path is used.
    if (const std::optional<QStringList> path = FilePicker::shared().choose(window(), ask))
        edit([&path](JobOptions &o) { o.posterPath = path->constFirst(); });
}
