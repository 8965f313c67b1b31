/*
 * A bounded integer stepper. The minus and plus buttons, the arrow keys and the plus and minus
 * keys all go through stepBy. stepBy clamps the value to the range, updates the buttons, raises an
 * accessibility value change and only then emits valueEdited. setValueQuietly does the same clamp
 * and button update but announces nothing. A factory installed on the first construction gives
 * each Stepper a spin-box interface named by the label's text, and that interface's value writes
 * also go through stepBy.
 */
#include "uploader/components/stepper.h"

#include "qt/kit/focus_ring.h"
#include "qt/kit/fonts.h"
#include "qt/kit/ghost_button_style.h"
#include "qt/kit/theme.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/plain_label.h"
#include "qt/widgets/styled_button.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <algorithm>

namespace {

// The ring and its dark band, with a pixel to spare.
constexpr int kClearOfRing = int(FocusRing::kDepth) + 1;
constexpr int kLabelInset = 10;

// Presents the stepper as a spin box that also answers the value interface, so assistive tools can
// read and set the number directly.
class StepperAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit StepperAccessible(Stepper *stepper) : QAccessibleWidget(stepper, QAccessible::SpinBox) {}

    Stepper *stepper() const { return static_cast<Stepper *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return stepper()->label();
        if (t == QAccessible::Value)
            return QString::number(stepper()->value());
        return QAccessibleWidget::text(t);
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return stepper()->value(); }
    // Turns the absolute value into a delta, so the write is clamped and signalled like a click:
    // at 3 in a range of 0 to 5, setting 9 steps by 6 and lands on 5.
    void setCurrentValue(const QVariant &value) override { stepper()->stepBy(value.toInt() - stepper()->value()); }
    QVariant maximumValue() const override { return stepper()->maximum(); }
    QVariant minimumValue() const override { return stepper()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }
};

// Qt asks each installed factory by class name; anything that is not a Stepper gets null here.
QAccessibleInterface *accessibleFactory(const QString &key, QObject *object)
{
    if (key == QLatin1String("Stepper"))
        if (auto *stepper = qobject_cast<Stepper *>(object))
            return new StepperAccessible(stepper);
    return nullptr;
}

// The buttons take no focus, so clicking them leaves the keyboard focus on the stepper;
// auto-repeat makes a held button keep stepping.
StyledButton *stepButton(const QString &text, const QString &name, QWidget *parent)
{
    ButtonLook look = GhostButtonStyle(Qt::white).look();
    look.horizontalPadding = 9;
    look.minimumHeight = 24;
    auto *button = new StyledButton(text, look, parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(name);
    button->setAutoRepeat(true);
    return button;
}

}  // namespace

// An inverted range collapses to its minimum: built with 5 and 2 it holds only 5, with both
// buttons disabled.
Stepper::Stepper(int minimum, int maximum, QWidget *parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(std::max(minimum, maximum)), m_value(minimum),
      m_label(PlainLabel::make(QString(), Fonts::system(12.5), Qt::white)),
      m_down(stepButton(QStringLiteral("−"), QStringLiteral("减少"), this)),
      m_up(stepButton(QStringLiteral("+"), QStringLiteral("增加"), this)), m_ring(new FocusRing(this))
{
    // The static's initialiser runs once per process, so the factory is installed once however
    // many steppers are built.
    static const bool installed = (QAccessible::installFactory(accessibleFactory), true);
    Q_UNUSED(installed);
    setFocusPolicy(Qt::StrongFocus);
    auto *row = BareLayout::hbox(this, 6);
    // The focus ring runs inside the edge: the label and the buttons stand clear of it (the label where a
    // field's text starts).
    row->setContentsMargins(kLabelInset, kClearOfRing, kClearOfRing, kClearOfRing);
    row->addWidget(m_label, 1);
    row->addWidget(m_down);
    row->addWidget(m_up);
    connect(m_down, &QAbstractButton::clicked, this, [this] { stepBy(-1); });
    connect(m_up, &QAbstractButton::clicked, this, [this] { stepBy(1); });
    // The value starts at the minimum, so the down button begins disabled.
    updateButtons();
}

void Stepper::setValueQuietly(int value)
{
    m_value = std::clamp(value, m_minimum, m_maximum);
    updateButtons();
}

void Stepper::stepBy(int delta)
{
    const int next = std::clamp(m_value + delta, m_minimum, m_maximum);
    // At a bound a press changes nothing, so no event or signal goes out.
    if (next == m_value)
        return;
    m_value = next;
    updateButtons();
    QAccessibleValueChangeEvent change(this, m_value);
    QAccessible::updateAccessibility(&change);
    emit valueEdited(m_value);
}

void Stepper::setLabel(const QString &text)
{
    if (text == m_label->text())
        return;
    m_label->setText(text);
    QAccessibleEvent change(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&change);
}

QString Stepper::label() const { return m_label->text(); }

void Stepper::updateButtons()
{
    m_down->setEnabled(m_value > m_minimum);
    m_up->setEnabled(m_value < m_maximum);
}

// Handled keys return without passing the event on; every other key goes to QWidget's handler.
void Stepper::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Plus: stepBy(1); return;
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Minus: stepBy(-1); return;
    default: QWidget::keyPressEvent(event);
    }
}

// Nothing but the focus ring is painted, and only while the ring reports itself shown.
void Stepper::paintEvent(QPaintEvent *)
{
    if (!m_ring->shown())
        return;
    QPainter p(this);
    FocusRing::paint(p, QRectF(rect()), 6.5);
}
