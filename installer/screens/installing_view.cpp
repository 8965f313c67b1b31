/*
 * Shows installation progress: a ring, the current step's title, a detail line, and a glass panel
 * listing every step. refresh reads progress, step and detail from the installer and pushes them
 * into each part; it runs once at construction and on every step, detail or progress signal.
 * Motion stays off until the first event-loop pass after construction, so the screen arrives
 * already in its current state and only later changes animate.
 */
#include "installer/screens/installing_view.h"

#include "installer/core/installer.h"
#include "installer/screens/glass_panel.h"
#include "installer/screens/labels.h"
#include "installer/screens/progress_ring.h"
#include "installer/screens/step_row.h"
#include "qt/kit/fonts.h"
#include "qt/kit/theme.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/text_swap.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

QString InstallingView::detailText(const QString &detail) { return detail.isEmpty() ? QStringLiteral(" ") : detail; }

InstallingView::InstallingView(Installer *installer, QWidget *parent) : QWidget(parent), m_installer(installer)
{
    auto *column = BareLayout::vbox(this, 0);
    column->addStretch(1);
    column->addSpacing(22);
    m_ring = new ProgressRing(this);
    m_ring->setObjectName(QStringLiteral("ring"));
    column->addWidget(m_ring, 0, Qt::AlignHCenter);
    column->addSpacing(26);
    // A new step's title comes up from below while the old one leaves upwards.
    m_title = new TextSwap(Timing::spring(kStepResponse, kStepDamping), 1, this);
    m_title->setObjectName(QStringLiteral("title"));
    Labels::dress(m_title, Fonts::system(18, Fonts::Weight::Semibold), Qt::white);
    column->addWidget(m_title);
    column->addSpacing(4);
    m_detail = Labels::centred(QString(), Fonts::system(13), Theme::text3(), this);
    m_detail->setObjectName(QStringLiteral("detail"));
    column->addWidget(m_detail);
    column->addStretch(1);
    column->addSpacing(18);

    auto *panel = new GlassPanel(18, this);
    panel->setFixedWidth(330);
    auto *list = new QVBoxLayout(panel);
    list->setContentsMargins(26, 18, 26, 18);
    list->setSpacing(11);
    for (Step step : allSteps()) {
        // Each row starts from the step current at construction; refresh keeps all of them updated
        // afterwards.
        auto *row = new StepRow(step, installer->step(), panel);
        m_rows.append(row);
        list->addWidget(row);
    }
    column->addWidget(panel, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addSpacing(28);

    // What changes in the pass that brings the screen in (a retry resets the progress and the step just after
    // the phase) is how the screen arrives, not a motion on it.
    QTimer::singleShot(0, this, [this] { m_live = true; });
    connect(installer, &Installer::stepChanged, this, &InstallingView::refresh);
    connect(installer, &Installer::detailChanged, this, &InstallingView::refresh);
    connect(installer, &Installer::progressChanged, this, &InstallingView::refresh);
    // This first refresh runs with m_live still false, so ring, title and rows jump straight to
    // the present state.
    refresh();
}

void InstallingView::refresh()
{
    // Runs on every signal, even when progress is unchanged; setProgress returns early when the
    // target is the same.
    m_ring->setProgress(m_installer->progress(), m_live);
    m_title->swapText(stepTitle(m_installer->step()), m_live);
    m_detail->setText(detailText(m_installer->detail()));
    for (StepRow *row : m_rows)
        row->setCurrent(m_installer->step(), m_live);
}
