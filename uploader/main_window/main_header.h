#pragma once

#include <QWidget>

class AppModel;
class Stat;
class StyledButton;

// The header row: the title, the four counters, the collector button and the add button.
class MainHeader : public QWidget
{
    Q_OBJECT

public:
    explicit MainHeader(AppModel *model, QWidget *parent = nullptr);

    // Re-reads the counters and which buttons apply.
    void refresh();

signals:
    void collectorRequested();
    void addRequested();

private:
    AppModel *m_model;
    Stat *m_running;
    Stat *m_waiting;
    Stat *m_done;
    Stat *m_failed;
    StyledButton *m_collector;
    StyledButton *m_add;
};
