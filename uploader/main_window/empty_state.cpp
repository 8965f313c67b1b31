#include "uploader/main_window/empty_state.h"

#include "qt/kit/fonts.h"
#include "qt/kit/styled_button.h"
#include "qt/kit/theme.h"
#include "qt/widgets/plain_label.h"
#include "uploader/components/glass.h"
#include "uploader/components/pulsing_icon.h"
#include "uploader/components/rotating_border.h"
#include "uploader/core/app_model.h"
#include "uploader/main_window/card_frame.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

class BorderedArea : public QWidget
{
public:
    BorderedArea() : m_border(new RotatingBorder(20, 1, 8, this)) { m_border->setOpacity(0.6); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        m_border->setGeometry(rect());
        m_border->raise();
        QWidget::resizeEvent(event);
    }

private:
    RotatingBorder *m_border;
};

}  // namespace

EmptyState::EmptyState(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_error(new QLabel),
      m_retry(CardFrame::ghostButton(QStringLiteral("重试"), Qt::white))
{
    auto *area = new BorderedArea;
    Glass::apply(area, 20);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);

    auto *title = new QLabel(QStringLiteral("拖入视频、文件夹或链接"));
    PlainLabel::dress(title, Fonts::rounded(20, Fonts::Weight::Bold), Qt::white);
    auto *hint = new QLabel(QStringLiteral("按左边的选项在本机转码，转好自动上传到存储"));
    PlainLabel::dress(hint, Fonts::system(13), Theme::text2());
    PlainLabel::dress(m_error, Fonts::system(13), Theme::bad());
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);

    auto *column = new QVBoxLayout(area);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(new PulsingIcon, 0, Qt::AlignHCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(m_error, 0, Qt::AlignHCenter);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Each press starts another refresh; the text goes when one succeeds.
    connect(m_retry, &QAbstractButton::clicked, m_model, [model = m_model] { model->refresh(); });
    refresh();
}

void EmptyState::refresh()
{
    const QString error = m_model->loadError();
    if (m_error->text() != error)
        m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_retry->setVisible(!error.isEmpty());
}

QString EmptyState::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }
