#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

class LoopAnimation;
class Transition;

// The row of stage steps on a job card: done steps green, the active one lit with a pulsing ring, the one a
// failed job failed at red.
class StageLine : public QWidget
{
    Q_OBJECT

public:
    enum class Step { Pending, Done, Active, Failed };
    using Item = QPair<QString, QString>;  // stage key, title

    explicit StageLine(QWidget *parent = nullptr);

    // The steps of a file job; a link job has download / "下载" in front.
    static QList<Item> steps(bool link);
    // How each step stands for a job at stageKey, running or not; failedAt: the key of the step a failed job
    // failed at (empty: none is marked).
    static QList<Step> states(bool link, const QString &stageKey, bool running, const QString &failedAt = {});
    // The step a job at stageKey whose status reads stageLabel is at: the step its label names, so that the row
    // never lights another step than the status line; the registration counts as the upload's start (it hands
    // out the upload addresses), reading the settings as before every step. A label of no stage (preparing,
    // cancelling) leaves the key's step.
    static QString currentStep(const QString &stageKey, const QString &stageLabel);
    // The step a failed job failed at, from where it stood (its stage key and stage label): the step of its
    // key, the first step before it reached any, and the upload after a failed registration, which follows the
    // encode and hands out the upload addresses. Empty for a job that did not run in this session.
    static QString failedStep(bool link, const QString &stageKey, const QString &stageLabel);

    // animate: a change of the stage key moves from the old look to the new (the same job as before).
    void setJob(bool link, const QString &stageKey, bool running, bool animate = false, const QString &failedAt = {});
    QList<Step> shownStates() const { return m_states; }
    // How step i is drawn now, on the way from its old look to its new one.
    QColor dotColor(int i) const;
    QColor titleColor(int i) const;
    QColor connectorColor(int i) const;
    // 0 regular … 1 semibold: how far the title has crossed to the active weight.
    double titleWeight(int i) const;
    // How much of the pulsing ring step i carries now: only the active step has it, from the moment it is so.
    double ringShare(int i) const;
    // Scale and opacity of the active step's ring now.
    double ringScale() const;
    double ringOpacity() const;

    static int lineHeight();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double progress() const;
    // How step i looked when the change began; a step that turns active is lit at once.
    Step fromState(int i) const;
    QList<Step> fromStates() const;
    // Left edge of each step's dot for a set of states (titles of the active weight are wider).
    QList<double> lefts(const QList<Step> &states) const;

    bool m_link = false;
    QString m_key;
    QList<Step> m_states;
    QList<Step> m_from;
    QList<Step> m_painted;  // as last drawn at rest
    Transition *m_change;
    LoopAnimation *m_pulse;
};
