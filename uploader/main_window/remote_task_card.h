#pragma once

#include "uploader/core/records/remote_task.h"
#include "uploader/main_window/card_frame.h"

class ElidingLabel;
class FlowProgress;
class QLabel;
class Remote;
class StyledButton;

// The card of one task that the server gave this computer.
class RemoteTaskCard : public CardFrame
{
    Q_OBJECT

public:
    explicit RemoteTaskCard(Remote *remote, QWidget *parent = nullptr);

    const RemoteTask &task() const { return m_task; }
    // A task whose state or stage differs counts as a new card: its hover starts again.
    void setTask(const RemoteTask &task);

    static int heightFor(const RemoteTask &task, int width);

    QString titleText() const;
    QString metaText() const;
    QString statusText() const;
    QStringList actionTexts() const;
    StyledButton *action(const QString &text) const;

protected:
    void fillMenu(QMenu &menu) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void relayout();
    void copyVid() const;
    void remove();

    Remote *m_remote;
    RemoteTask m_task;
    bool m_hasTask = false;
    ElidingLabel *m_title;
    ElidingLabel *m_meta;
    FlowProgress *m_progress;
    QLabel *m_status;
    StyledButton *m_copy;
    StyledButton *m_trash;
};
