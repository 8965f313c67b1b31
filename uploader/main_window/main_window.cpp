/*
 * Assembles the window shown after login and routes the add button and drops into the queue.
 * AppModel::changed re-reads the header, link bar, empty state and error row; Queue and Remote
 * changes also rebuild the list and pick between the empty page and the list page. Each batch
 * added through choose, drop or the link bar takes its options from currentOptions, which clears
 * the poster in the model after reading it. Two transitions animate the page switch and the drop
 * overlay; the overlay's opacity is derived from m_overlayFrom, m_dropping and the fade's
 * progress.
 */
#include "uploader/main_window/main_window.h"

#include "qt/kit/easing.h"
#include "qt/kit/widget_picture.h"
#include "qt/widgets/aurora_background.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/swap_transition.h"
#include "uploader/components/drop_overlay.h"
#include "uploader/components/file_picker.h"
#include "uploader/components/glass.h"
#include "uploader/core/app_model.h"
#include "uploader/main_window/card_list.h"
#include "uploader/main_window/drop_intake.h"
#include "uploader/main_window/empty_state.h"
#include "uploader/main_window/link_bar.h"
#include "uploader/main_window/load_error_view.h"
#include "uploader/main_window/main_header.h"
#include "uploader/main_window/save_problem_view.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The empty state and the list cross-fade when the jobs run out or the first one comes; the drop overlay fades
// in and out as a drag comes and goes.
constexpr double kPageFadeSeconds = 0.3;
constexpr double kOverlaySeconds = 0.25;

// The add button's panel: files and folders in one selection, videos offered first.
FilePicker::Ask addPanel()
{
    FilePicker::Ask ask;
    ask.mode = FilePicker::Mode::FilesAndFolders;
    ask.acceptText = QStringLiteral("添加");
    ask.nameFilters = {QStringLiteral("视频 (*.mp4 *.mkv *.mov *.avi *.flv *.ts *.m2ts *.mts *.wmv *.webm *.m4v "
                                      "*.mpg *.mpeg *.rmvb *.rm *.3gp *.vob)"),
                       QStringLiteral("全部文件 (*)")};
    ask.folder = QDir::homePath();
    return ask;
}

}  // namespace

// The link bar's lambda captures this, so every batch it adds calls currentOptions at that moment
// and uses up the poster like the other two paths.
MainWindow::MainWindow(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_backdrop(new AuroraBackground(0.35)), m_paneSlot(new QWidget),
      m_header(new MainHeader(model)), m_linkBar(new LinkBar(model, [this] { return currentOptions(); })),
      m_saveProblem(new SaveProblemView(model)), m_content(new QWidget), m_stack(new QStackedWidget(m_content)),
      m_empty(new EmptyState(model)), m_listPage(new QWidget), m_listError(new LoadErrorView(model, Qt::Horizontal)),
      m_list(new CardList(model)), m_overlay(new DropOverlay(m_content)),
      m_pageFade(new SwapTransition(Timing::eased(Easing::easeOut(), kPageFadeSeconds), m_content)),
      m_overlayFade(new Transition(Timing::eased(Easing::easeOut(), kOverlaySeconds), this))
{
    m_header->setObjectName(QStringLiteral("mainHeader"));
    m_linkBar->setObjectName(QStringLiteral("linkBar"));
    m_saveProblem->setObjectName(QStringLiteral("saveProblem"));
    m_empty->setObjectName(QStringLiteral("emptyState"));
    m_listError->setObjectName(QStringLiteral("listError"));
    m_pageFade->setObjectName(QStringLiteral("pageFade"));
    setAcceptDrops(true);
    AuroraBackground *backdrop = m_backdrop;
    auto *outer = BareLayout::vbox(this);
    outer->addWidget(backdrop);

    // The left pane keeps a fixed width of kPaneWidth (262) while the right column takes the rest.
    m_paneSlot->setFixedWidth(kPaneWidth);
    Glass::apply(m_paneSlot, 20);
    BareLayout::vbox(m_paneSlot);

    auto *listColumn = BareLayout::vbox(m_listPage, CardList::kSpacing);
    listColumn->addWidget(m_listError);
    listColumn->addWidget(m_list, 1);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_listPage);
    // The overlay starts hidden; with m_overlayFrom and the target both 0, overlayAmount is 0
    // whatever the fade's value.
    m_overlay->hide();
    m_overlayFade->finish();
    connect(m_overlayFade, &Transition::progressed, this, [this] { m_overlay->setOpacity(overlayAmount()); });
    // Once a fade ends the overlay is left shown only if a drag is still over the window.
    connect(m_overlayFade, &Transition::ended, this, [this] {
        m_overlay->setOpacity(overlayAmount());
        m_overlay->setVisible(m_dropping);
    });
    // m_stack and m_overlay are children of m_content without a layout, so eventFilter sizes them
    // on each resize.
    m_content->installEventFilter(this);
    m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *right = new QVBoxLayout;
    right->setSpacing(14);
    right->addWidget(m_header);
    right->addWidget(m_linkBar);
    right->addWidget(m_saveProblem);
    right->addWidget(m_content, 1);

    auto *row = new QHBoxLayout(backdrop);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(m_paneSlot);
    row->addLayout(right, 1);

    connect(m_header, &MainHeader::collectorRequested, this, &MainWindow::collectorRequested);
    connect(m_header, &MainHeader::addRequested, this, &MainWindow::choose);
    connect(model, &AppModel::changed, this, &MainWindow::refresh);
    connect(model->queue(), &Queue::changed, this, &MainWindow::refreshList);
    connect(model->remote(), &Remote::changed, this, &MainWindow::refreshList);
    // Seeded with the real state so the first refreshList sees no change and switches pages
    // without a fade.
    m_jobsEmpty = model->queue()->jobs().isEmpty();
    refreshList();
}

MainWindow::~MainWindow() = default;

void MainWindow::setSettingsPane(QWidget *pane)
{
    // Passing the same pane again does nothing; passing another deletes the current one, and
    // nullptr just removes it.
    if (m_pane == pane)
        return;
    delete m_pane;
    m_pane = pane;
    if (pane) {
        pane->setObjectName(QStringLiteral("settingsPane"));
        m_paneSlot->layout()->addWidget(pane);
    }
}

JobOptions MainWindow::currentOptions()
{
    JobOptions options = m_model->options();
    options.categoryName = QStringLiteral("未分类");
    // Falls back to "未分类" when no category's id matches categoryID.
    for (const Category &category : m_model->categories()) {
        if (category.id == options.categoryID) {
            options.categoryName = category.name;
            break;
        }
    }
    // The model's options are read again so the returned copy keeps its poster while the stored
    // one loses it; a second call then returns no poster.
    JobOptions cleared = m_model->options();
    cleared.posterPath.reset();
    m_model->setOptions(cleared);
    return options;
}

void MainWindow::choose()
{
    if (!m_model->config())
        return;
    const std::optional<QStringList> paths = FilePicker::shared().choose(this, addPanel());
    // A cancelled panel returns nullopt; nothing is added and, since currentOptions is not
    // reached, the poster stays.
    if (!paths)
        return;
    QList<QUrl> urls;
    for (const QString &path : *paths)
        urls.append(QUrl::fromLocalFile(path));
    // All chosen paths go in one add call, so they form one batch with one set of options.
    m_model->queue()->add(urls, currentOptions());
}

bool MainWindow::drop(const QMimeData *data)
{
    if (!m_model->config())
        return false;
    const DropIntake intake = DropIntake::from(data);
    // Read once and shared, so the files and links of one drop get the same options and poster.
    const JobOptions options = currentOptions();
    if (!intake.files.isEmpty())
        m_model->queue()->add(intake.files, options);
    if (!intake.links.isEmpty())
        m_model->queue()->add(intake.links, QString(), options);
    // Returns true whenever the config is present, even if the drop held nothing to add.
    return true;
}

bool MainWindow::showsList() const { return m_stack->currentWidget() == m_listPage; }

void MainWindow::refresh()
{
    m_header->refresh();
    m_linkBar->refresh();
    m_empty->refresh();
    m_listError->refresh();
}

void MainWindow::refreshList()
{
    refresh();
    const bool jobsEmpty = m_model->queue()->jobs().isEmpty();
    // The empty page shows only when there are neither jobs nor remote tasks; one remote task
    // alone keeps the list page.
    const bool empty = jobsEmpty && m_model->remote()->tasks().isEmpty();
    // Only the jobs running out or coming back fade the pages; remote tasks alone switch at once.
    const bool animate = jobsEmpty != m_jobsEmpty;
    m_jobsEmpty = jobsEmpty;
    m_list->rebuild();
    showPage(empty ? static_cast<QWidget *>(m_empty) : m_listPage, animate);
}

void MainWindow::showPage(QWidget *page, bool animate)
{
    QWidget *shown = m_stack->currentWidget();
    if (page == shown)
        return;
    // Outgoing picture only when animating and visible; a null pixmap makes the switch immediate.
    const QPixmap outgoing = animate && isVisible() ? widgetPicture(shown) : QPixmap();
    m_stack->setCurrentWidget(page);
    if (outgoing.isNull())
        return;
    // The backdrop keeps moving underneath; the fade pictures the piece under the content area once.
    const QRect area(m_content->mapTo(m_backdrop, QPoint(0, 0)), m_content->size());
    QPixmap backdrop(area.size() * m_backdrop->devicePixelRatioF());
    backdrop.setDevicePixelRatio(m_backdrop->devicePixelRatioF());
    m_backdrop->render(&backdrop, {}, QRegion(area), QWidget::DrawWindowBackground);
    SwapTransition::Motion fadeOnly;
    m_pageFade->run(
        outgoing, [page = QPointer<QWidget>(page)] { return widgetPicture(page); }, fadeOnly, backdrop);
    // Keeps the drop overlay stacked above the fade's picture.
    m_overlay->raise();
}

void MainWindow::setDropping(bool dropping)
{
    // Repeated enters or leaves in the same direction are ignored, so a running fade is not
    // restarted.
    if (dropping == m_dropping)
        return;
    // From wherever a fade still running has got to.
    m_overlayFrom = overlayAmount();
    m_dropping = dropping;
    if (dropping) {
        m_overlay->show();
        m_overlay->raise();
    }
    m_overlayFade->play(this);
}

double MainWindow::overlayAmount() const
{
    const double to = m_dropping ? 1 : 0;
    // Interpolates from the start towards the target, e.g. fading in from 0.4 with fade value 0.5
    // gives 0.4 + 0.6 × 0.5 = 0.7.
    return m_overlayFrom + (to - m_overlayFrom) * m_overlayFade->value();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag DropIntake does not accept brings no overlay and is not offered the drop.
    if (!DropIntake::accepts(event->mimeData()))
        return;
    event->acceptProposedAction();
    setDropping(true);
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (DropIntake::accepts(event->mimeData()))
        event->acceptProposedAction();
}

// Fades the overlay out when the drag leaves without dropping.
void MainWindow::dragLeaveEvent(QDragLeaveEvent *) { setDropping(false); }

void MainWindow::dropEvent(QDropEvent *event)
{
    // The overlay fades out first, whether or not the drop is then taken.
    setDropping(false);
    if (drop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Whether after a cold start or a login, typing goes to the link field first (so Return adds what the
    // clipboard filled in).
    if (!m_shownOnce && !event->spontaneous()) {
        m_shownOnce = true;
        m_linkBar->linkField()->setFocus(Qt::OtherFocusReason);
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the page stack and the overlay covering the whole content area after each resize.
    if (watched == m_content && event->type() == QEvent::Resize) {
        m_stack->setGeometry(m_content->rect());
        m_overlay->setGeometry(m_content->rect());
    }
    return QWidget::eventFilter(watched, event);
}
