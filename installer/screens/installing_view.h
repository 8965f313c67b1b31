#pragma once

#include <QList>
#include <QWidget>

class Installer;
class ProgressRing;
class QLabel;
class StepRow;
class TextSwap;

// The screen while an installation runs: the progress ring, the current step and its detail, the step list.
class InstallingView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kStepResponse = 0.4;
    static constexpr double kStepDamping = 0.85;

    explicit InstallingView(Installer *installer, QWidget *parent = nullptr);
    const QList<StepRow *> &rows() const { return m_rows; }
    // The detail line keeps its height when there is nothing to say.
    static QString detailText(const QString &detail);

private:
    void refresh();

    Installer *m_installer;
    ProgressRing *m_ring;
    TextSwap *m_title;
    QLabel *m_detail;
    QList<StepRow *> m_rows;
    bool m_live = false;
};
