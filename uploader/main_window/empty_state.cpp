/*
 * Builds the empty content view: a glass panel with a rotating border, holding a vertically
 * centred column of a pulsing icon, a title, a hint and the load-error view. refresh and the error
 * accessors forward to that error view.
 */
#include "uploader/main_window/empty_state.h"

#include "qt/kit/fonts.h"
#include "qt/kit/theme.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/plain_label.h"
#include "uploader/components/glass.h"
#include "uploader/components/pulsing_icon.h"
#include "uploader/components/rotating_border.h"
#include "uploader/main_window/load_error_view.h"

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
        // The border covers the whole area and is raised above the column's widgets after each
        // resize, so it is drawn on top at the new size.
        m_border->setGeometry(rect());
        m_border->raise();
        QWidget::resizeEvent(event);
    }

private:
    RotatingBorder *m_border;
};

}  // namespace

EmptyState::EmptyState(AppModel *model, QWidget *parent)
    : QWidget(parent), m_error(new LoadErrorView(model, Qt::Vertical))
{
    auto *area = new BorderedArea;
    Glass::apply(area, 20);
    auto *outer = BareLayout::vbox(this);
    outer->addWidget(area);

    auto *title = new QLabel(QStringLiteral("拖入视频、文件夹或链接"));
    PlainLabel::dress(title, Fonts::rounded(20, Fonts::Weight::Bold), Qt::white);
    auto *hint = new QLabel(QStringLiteral("按左边的选项在本机转码，转好自动上传到存储"));
    PlainLabel::dress(hint, Fonts::system(13), Theme::text2());

    auto *column = new QVBoxLayout(area);
    column->setSpacing(16);
    // Equal stretches above and below centre the column vertically.
    column->addStretch(1);
    column->addWidget(new PulsingIcon, 0, Qt::AlignHCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    // Added without alignment so it spans the column's width; the layout also reparents it, since
    // it was made without a parent.
    column->addWidget(m_error);
    column->addStretch(1);
}

void EmptyState::refresh() { m_error->refresh(); }

QString EmptyState::errorText() const { return m_error->errorText(); }
QLabel *EmptyState::errorLabel() const { return m_error->errorLabel(); }
StyledButton *EmptyState::retryButton() const { return m_error->retryButton(); }
