#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

class LoopAnimation;

// The row of stage steps on a job card: done steps green, the active one lit with a pulsing ring.
class StageLine : public QWidget
{
    Q_OBJECT

public:
    enum class Step { Pending, Done, Active };
    using Item = QPair<QString, QString>;  // stage key, title

    explicit StageLine(QWidget *parent = nullptr);

    // The steps of a file job; a link job has download / "下载" in front.
    static QList<Item> steps(bool link);
    // How each step stands for a job at stageKey, running or not.
    static QList<Step> states(bool link, const QString &stageKey, bool running);

    void setJob(bool link, const QString &stageKey, bool running);
    QList<Step> shownStates() const { return m_states; }
    // Scale and opacity of the active step's ring now.
    double ringScale() const;
    double ringOpacity() const;

    static int lineHeight();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_link = false;
    QList<Step> m_states;
    LoopAnimation *m_pulse;
};
