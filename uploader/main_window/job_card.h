#pragma once

#include "uploader/main_window/card_frame.h"

#include "uploader/core/job.h"

#include <QPointer>

class AppModel;
class ElidingLabel;
class FlowProgress;

class QLabel;
class QLineEdit;
class Queue;
class StageLine;
class StyledButton;

// The card of one local job: what it is, where it stands, and the operations that fit its state.
// The list hands it a job and may hand it another one later.
class JobCard : public CardFrame
{
    Q_OBJECT

public:
    JobCard(Queue *queue, AppModel *model, QWidget *parent = nullptr);

    Job *job() const { return m_job; }
    void setJob(Job *job);
    // Re-reads the job; also for fields that change without notice (the finish time).
    void refresh();

    // The card's height for job at width, computed without building a card.
    static int heightFor(const Job &job, int width);
    // The height of a card in that state whose status takes one line.
    static int estimatedHeight(JobState::Kind kind, int width);

    // Parts tests and assistive tools read.
    QString titleText() const;
    bool titleEditable() const;
    // The plate that shows the title as a field while it has the focus; empty otherwise.
    QRect titlePlate() const;
    QString metaText() const;
    QString statusText() const;
    // The visible buttons' texts (icon-only ones by their accessible name).
    QStringList actionTexts() const;
    StyledButton *action(const QString &text) const;

signals:
    // A retry took the focus from this card: it belongs on the card of job, the copy that came in its place.
    void focusWanted(const Job *job);

protected:
    void fillMenu(QMenu &menu) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    // An edited title goes into the pending list once the edit is made (Return, or the focus leaving).
    void saveTitle();
    QRect plateAroundTitle() const;
    int actionsWidth() const;
    void copy(const QString &text) const;
    void retry();
    void remove();

    Queue *m_queue;
    AppModel *m_model;
    QPointer<Job> m_job;
    const Job *m_shown = nullptr;  // the job the card showed at its last refresh
    QMetaObject::Connection m_watch;
    QLineEdit *m_titleEdit;
    bool m_titleEdited = false;
    ElidingLabel *m_title;
    QLabel *m_speed;
    ElidingLabel *m_meta;
    StageLine *m_stages;
    FlowProgress *m_progress;
    QLabel *m_status;
    StyledButton *m_copy;
    StyledButton *m_cancel;
    StyledButton *m_retry;
    StyledButton *m_trash;
};
