/*
 * Builds the logged-in screen's layout once: a backdrop that fills the widget, a fixed-width
 * settings pane on a glass panel at the left, and a column at the right with the queue title above
 * a stretch. Only the pane is kept, so callers can reach it through pane().
 */
#include "uploader/views/main_placeholder.h"

#include "uploader/components/glass.h"
#include "uploader/kit/aurora_background.h"
#include "uploader/kit/fonts.h"
#include "uploader/kit/theme.h"
#include "uploader/views/plain_label.h"
#include "uploader/views/settings_pane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

MainPlaceholder::MainPlaceholder(AppModel *model, QWidget *parent) : QWidget(parent)
{
    auto *backdrop = new AuroraBackground(0.35, this);
    auto *whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(backdrop);

    auto *row = new QHBoxLayout(backdrop);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    m_pane = new SettingsPane(model, backdrop);
    // The pane stays at kPaneWidth (262); the right column has stretch 1 and takes all the
    // remaining width.
    m_pane->setFixedWidth(kPaneWidth);
    Glass::apply(m_pane, 20);
    row->addWidget(m_pane);

    auto *right = new QVBoxLayout;
    right->setSpacing(14);
    right->setContentsMargins(6, 0, 6, 0);
    right->addWidget(
        plainLabel(QStringLiteral("任务队列"), Fonts::rounded(24, Fonts::Weight::Heavy), Qt::white, backdrop));
    right->addStretch(1);
    row->addLayout(right, 1);
}
