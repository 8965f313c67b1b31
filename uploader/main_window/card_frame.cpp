/*
 * Base widget for job and task cards. It paints the icon tile and its symbol, an optional accent
 * bar, the pointer light and the focus ring. It highlights its glass while hovered or lit.
 * Subclasses supply fillMenu. That one method feeds the real context menu and also menuTexts and
 * runMenuItem, which each fill a throwaway menu, so all three reflect the card's state at the time
 * of the call.
 */
#include "uploader/main_window/card_frame.h"

#include "qt/kit/focus_ring.h"
#include "qt/kit/ghost_button_style.h"
#include "qt/kit/glass_painter.h"
#include "qt/kit/rounded_box.h"
#include "qt/kit/shadow_cache.h"
#include "qt/kit/symbol_swap.h"
#include "qt/kit/theme.h"
#include "qt/kit/tilt.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/glass.h"
#include "uploader/components/rotating_border.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

namespace {
constexpr double kTileRadius = 10;
constexpr double kSymbol = 18;
constexpr double kBarWidth = 3;
constexpr double kBarInset = 14;
}  // namespace

CardFrame::CardFrame(QWidget *parent)
    : QWidget(parent), m_glass(Glass::apply(this, kRadius)), m_border(new RotatingBorder(kRadius, 1.2, 3, this)),
      m_icon(new SymbolSwap(this)), m_ring(new FocusRing(this))
{
    m_icon->setObjectName(QStringLiteral("icon"));
    // Only the icon tile is repainted when the symbol changes: the same rectangle paintEvent draws
    // the tile in.
    connect(m_icon, &SymbolSwap::changed, this, [this] { update(QRect(kPadding, kPadding, kIcon, kIcon)); });
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // The rotating border shows only while the card is lit, through setLit.
    m_border->hide();
}

void CardFrame::addPointerLight()
{
    m_tilt = Tilt::apply(this, kRadius);
    m_tilt->setObjectName(QStringLiteral("pointerLight"));
}

int CardFrame::columnWidth(int width, int actionsWidth)
{
    // Example: width 400 with actions 100 gives 400 - 70 (column left) - 16 - (14 + 100) = 200. A
    // result below zero is clamped to 0.
    const int trailing = actionsWidth > 0 ? kGap + actionsWidth : 0;
    return std::max(0, width - columnLeft() - kPadding - trailing);
}

StyledButton *CardFrame::ghostButton(const QString &text, const QColor &tint, const QString &symbol,
                                     const QString &name)
{
    auto *button = new StyledButton(text, GhostButtonStyle(tint).look());
    if (!symbol.isEmpty())
        button->setSymbol(symbol);
    if (!name.isEmpty())
        button->setAccessibleName(name);
    return button;
}

QStringList CardFrame::menuTexts()
{
    // The menu is rebuilt each call, so the texts are whatever fillMenu offers at this moment.
    // Separators are skipped.
    QMenu menu;
    fillMenu(menu);
    QStringList texts;
    for (const QAction *action : menu.actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    return texts;
}

bool CardFrame::runMenuItem(const QString &text)
{
    QMenu menu;
    fillMenu(menu);
    // With duplicate texts, only the first matching item is triggered.
    for (QAction *action : menu.actions()) {
        if (!action->isSeparator() && action->text() == text) {
            action->trigger();
            return true;
        }
    }
    return false;
}

QString CardFrame::iconSymbol() const { return m_icon->symbol(); }

std::optional<QColor> CardFrame::iconColor() const { return m_icon->color(); }

void CardFrame::setIcon(const QString &symbol, std::optional<QColor> color, bool animate)
{
    m_icon->set(symbol, color, animate);
}

void CardFrame::setLit(bool lit)
{
    // Repeated calls with the same value do nothing, so the border and glass are not touched
    // again.
    if (lit == m_lit)
        return;
    m_lit = lit;
    m_border->setVisible(lit);
    updateGlass();
}

void CardFrame::setAccentBar(bool shown)
{
    if (shown != m_bar) {
        m_bar = shown;
        update();
    }
}

void CardFrame::forgetHover()
{
    // Clears hover without a leave event. A lit card keeps its highlight, since updateGlass ORs
    // both flags.
    m_hover = false;
    updateGlass();
}

void CardFrame::updateGlass() { m_glass->setHighlight(m_hover || m_lit); }

void CardFrame::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    updateGlass();
    QWidget::enterEvent(event);
}

void CardFrame::leaveEvent(QEvent *event)
{
    m_hover = false;
    updateGlass();
    QWidget::leaveEvent(event);
}

void CardFrame::resizeEvent(QResizeEvent *event)
{
    // The border covers the whole card, so it must follow every resize.
    m_border->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void CardFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(kPadding, kPadding, kIcon, kIcon);
    RoundedBox::paint(p, tile, kTileRadius, Theme::white(0.06), Theme::white(0.08));
    // The 18-point symbol is centred in the 40-point tile.
    const QRectF symbol(tile.center() - QPointF(kSymbol / 2, kSymbol / 2), QSizeF(kSymbol, kSymbol));
    m_icon->paint(p, symbol);

    if (m_bar) {
        // The bar sits on the left edge, inset 14 at top and bottom. A card 100 tall gets a bar
        // from y = 14, 72 tall.
        const QRectF bar(0, kBarInset, kBarWidth, height() - 2 * kBarInset);
        // The shadow is painted first so the gradient bar covers it.
        ShadowCache::drawRoundedRect(p, bar, kBarWidth / 2, 6, Theme::accent());
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::accentGradient(bar));
        p.drawRoundedRect(bar, kBarWidth / 2, kBarWidth / 2);
    }
    // Paint order puts the pointer light over the tile and bar, and the focus ring over
    // everything.
    if (m_tilt)
        m_tilt->paint(p);
    if (m_ring->shown())
        FocusRing::paint(p, QRectF(rect()), kRadius);
}

void CardFrame::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    fillMenu(menu);
    // A card whose fillMenu adds nothing shows no menu at all.
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}
