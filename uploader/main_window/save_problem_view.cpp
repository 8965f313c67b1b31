/*
 * Shows the model's current save problem as a wrapping line on a glass panel and hides itself when
 * there is none. The constructor wires refresh to savesChanged and runs it once, so the first
 * state shows without waiting for a signal.
 */
#include "uploader/main_window/save_problem_view.h"

#include "qt/kit/fonts.h"
#include "qt/kit/theme.h"
#include "qt/widgets/plain_label.h"
#include "uploader/components/glass.h"
#include "uploader/core/app_model.h"

#include <QHBoxLayout>
#include <QLabel>

SaveProblemView::SaveProblemView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_text(PlainLabel::wrapping({}, Fonts::system(13), Theme::bad(), this))
{
    Glass::apply(this, 16);
    m_text->setObjectName(QStringLiteral("saveProblemText"));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->addWidget(m_text, 1);
    connect(model, &AppModel::savesChanged, this, &SaveProblemView::refresh);
    refresh();
}

void SaveProblemView::refresh()
{
    const std::optional<SaveProblem> problem = m_model->saveProblem();
    const QString text = problem ? problem->text() : QString();
    // The text is set only when it differs, so a savesChanged that leaves the problem unchanged
    // does not reset the label or its accessible name.
    if (m_text->text() != text) {
        m_text->setText(text);
        m_text->setAccessibleName(text);
    }
    setVisible(problem.has_value());
}
