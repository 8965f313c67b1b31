#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class AppModel;
class QLabel;

class StyledButton;

// The divider over the finished entries: its count and the bulk actions, with the clear confirmation.
class HistoryHeader : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryHeader(AppModel *model, QWidget *parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    // Re-reads which bulk actions apply.
    void refresh();

    static int rowHeight();
    QString countText() const;

private:
    void retryAll();
    void confirmClear();

    AppModel *m_model;
    int m_count = 0;
    QLabel *m_countLabel;
    StyledButton *m_retryAll;
    StyledButton *m_clearFailed;
    StyledButton *m_clear;
    QPointer<QMessageBox> m_confirm;
};
