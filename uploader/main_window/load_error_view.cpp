#include "uploader/main_window/load_error_view.h"

#include "qt/kit/fonts.h"
#include "qt/kit/theme.h"
#include "qt/widgets/plain_label.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/glass.h"
#include "uploader/core/app_model.h"
#include "uploader/main_window/card_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

LoadErrorView::LoadErrorView(AppModel *model, Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), m_model(model), m_error(PlainLabel::wrapping({}, Fonts::system(13), Theme::bad(), this)),
      m_retry(CardFrame::ghostButton(QStringLiteral("重试"), Qt::white))
{
    m_retry->setParent(this);
    // The label takes the whole width it is given, never an alignment of its own: a wrapped label that is
    // aligned in a layout gets the height of one line.
    if (orientation == Qt::Vertical) {
        m_error->setAlignment(Qt::AlignCenter);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 0);
        column->setSpacing(16);
        column->addWidget(m_error);
        column->addWidget(m_retry, 0, Qt::AlignHCenter);
    } else {
        Glass::apply(this, 16);
        m_error->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 12, 10);
        row->setSpacing(14);
        row->addWidget(m_error, 1);
        row->addWidget(m_retry, 0, Qt::AlignVCenter);
    }

    // Each press starts another refresh; the text goes when one succeeds.
    connect(m_retry, &QAbstractButton::clicked, m_model, [model = m_model] { model->refresh(); });
    refresh();
}

void LoadErrorView::refresh()
{
    const QString error = m_model->loadError();
    if (m_error->text() != error)
        m_error->setText(error);
    setVisible(!error.isEmpty());
}

QString LoadErrorView::errorText() const { return isHidden() ? QString() : m_error->text(); }
