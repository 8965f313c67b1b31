/*
 * Builds a fixed-size feature card whose layout stacks a title and a subline below an empty gap,
 * then at paint time draws the glass card and the symbol into that gap. The symbol's position
 * comes from the first label's geometry, so it lands correctly only once the layout has placed the
 * labels.
 */
#include "installer/screens/chip.h"

#include "installer/screens/labels.h"
#include "installer/screens/symbols.h"
#include "qt/kit/fonts.h"
#include "qt/kit/glass_painter.h"
#include "qt/kit/theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr double kIconSize = 20;
constexpr double kRadius = 16;
}  // namespace

Chip::Chip(const QString &icon, const QString &title, const QString &sub, QWidget *parent)
    : QWidget(parent), m_icon(icon)
{
    setFixedSize(kSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 0, 6, 0);
    column->setSpacing(7);
    column->addStretch();
    column->addSpacing(int(kIconSize));
    column->addWidget(Labels::centred(title, Fonts::system(13, Fonts::Weight::Semibold), Qt::white, this));
    column->addWidget(Labels::centred(sub, Fonts::system(11.5), Theme::text3(), this));
    column->addStretch();
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    GlassPainter::paintRounded(p, QRectF(rect()), kRadius, GlassLook{});
    // The symbol sits above the title, where the layout keeps its room.
    const auto *first = findChild<QLabel *>();
    // Subtracting 7, the column's spacing, puts the symbol's bottom where the reserved gap ends;
    // with no label found, the symbol's bottom sits at the vertical middle instead.
    const double bottom = first ? first->geometry().top() - 7 : height() / 2.0;
    const QRectF box(width() / 2.0 - kIconSize / 2, bottom - kIconSize, kIconSize, kIconSize);
    Symbols::paint(p, m_icon, box, Theme::accentGradient(box));
}
