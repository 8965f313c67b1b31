#pragma once

#include "uploader/core/records/job_options.h"

#include <QWidget>
#include <memory>

class AppModel;
class AuroraBackground;
class CardList;
class DropOverlay;
class EmptyState;

class LinkBar;
class LoadErrorView;
class MainHeader;
class QMimeData;
class QStackedWidget;
class SaveProblemView;
class SwapTransition;
class Transition;

// The main window's content after login: the settings pane on the left, and on the right the header, the
// link bar and the list of jobs and remote tasks (or the empty state), over the animated backdrop. The
// whole window takes drops of files, folders and links.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPaneWidth = 262;

    explicit MainWindow(AppModel *model, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Puts the settings pane beside the list (the window takes it over).
    void setSettingsPane(QWidget *pane);

    // The options for the next batch: the settings' options with the category's name; the settings'
    // poster is used up by this call.
    JobOptions currentOptions();
    // Asks for files and folders and adds them as one batch.
    void choose();
    // Takes a drop; false, and nothing consumed, while the server settings are not there.
    bool drop(const QMimeData *data);

    CardList *list() const { return m_list; }
    // Whether the list shows instead of the empty state.
    bool showsList() const;
    bool isDropping() const { return m_dropping; }
    // How far the drop overlay has faded in (0 … 1).
    double overlayAmount() const;

signals:
    // The header's collector button was pressed.
    void collectorRequested();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    // Also re-reads the jobs and remote tasks.
    void refreshList();
    void setDropping(bool dropping);
    // Shows the empty state or the list; animate: they cross-fade.
    void showPage(QWidget *page, bool animate);

    AppModel *m_model;
    AuroraBackground *m_backdrop;
    QWidget *m_paneSlot;
    QWidget *m_pane = nullptr;
    MainHeader *m_header;
    LinkBar *m_linkBar;
    SaveProblemView *m_saveProblem;
    QWidget *m_content;
    QStackedWidget *m_stack;
    EmptyState *m_empty;
    QWidget *m_listPage;
    LoadErrorView *m_listError;
    CardList *m_list;
    DropOverlay *m_overlay;
    SwapTransition *m_pageFade;
    Transition *m_overlayFade;
    double m_overlayFrom = 0;
    bool m_jobsEmpty = true;
    bool m_dropping = false;
    bool m_shownOnce = false;
};
