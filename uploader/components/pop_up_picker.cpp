/*
 * Keeps a combo box's model, keys and popup list but paints its closed face itself: a rounded box
 * outlined in the accent while the focus ring shows, the current text elided to fit, and a chevron
 * at the right edge. Width hints come from the widest item text plus fixed padding.
 */
#include "uploader/components/pop_up_picker.h"

#include "qt/kit/focus_ring.h"
#include "qt/kit/icon_set.h"
#include "qt/kit/rounded_box.h"
#include "qt/kit/theme.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>

PopUpPicker::PopUpPicker(QWidget *parent) : QComboBox(parent), m_ring(new FocusRing(this))
{
    // Repainted as the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kHeight);
    // The open list: the window's dark base, the choice under the pointer in the accent.
    QPalette list = view()->palette();
    list.setColor(QPalette::Base, Theme::bg().lighter(140));
    list.setColor(QPalette::Text, Qt::white);
    list.setColor(QPalette::Highlight, Theme::withOpacity(Theme::accent(), 0.85));
    list.setColor(QPalette::HighlightedText, Qt::white);
    view()->setPalette(list);
}

QSize PopUpPicker::sizeHint() const
{
    const QFontMetrics fm(font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
    // Three paddings (left, between text and chevron, and right) plus the chevron: a widest text
    // of 80 gives 80 + 30 + 12 = 122.
    return QSize(widest + 3 * kPadding + kChevron, kHeight);
}

QSize PopUpPicker::minimumSizeHint() const { return QSize(3 * kPadding + kChevron, kHeight); }

void PopUpPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // Hover lightens the fill only while the picker is enabled.
    RoundedBox::paint(p, QRectF(rect()), kRadius + 0.5, Theme::white(enabled && underMouse() ? 0.1 : 0.06),
                      m_ring->shown() ? Theme::accent() : Theme::white(0.08));

    const QColor text = enabled ? Qt::white : Theme::text3();
    const QRect chevron(width() - kPadding - kChevron, (height() - kChevron) / 2, kChevron, kChevron);
    // The text runs from the left padding up to one padding before the chevron, and is elided on
    // the right when it is longer.
    const QRect label(kPadding, 0, chevron.left() - 2 * kPadding, height());
    p.setPen(text);
    p.setFont(font());
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(currentText(), Qt::ElideRight, label.width()));
    IconSet::paint(p, QStringLiteral("chevron.up.chevron.down"), QRectF(chevron),
                   enabled ? Theme::text2() : Theme::text3());
}
