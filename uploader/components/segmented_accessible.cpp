/*
 * Builds the accessibility tree for a SegmentedChoice. A factory registered once gives Qt a
 * SegmentedAccessible group for each control, and the group creates one SegmentAccessible radio
 * button per item when first asked. The group's value comes from the control's current index, and
 * each child's name from its item's title. A child's press calls choose on the control.
 */
#include "uploader/components/segmented_accessible.h"

#include "uploader/components/segmented_choice.h"

#include <QAccessibleActionInterface>
#include <QPointer>

namespace {

// One item of the choice.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The guarded pointer turns isValid false once the control is destroyed. The index is fixed,
    // so it can fall past the end if the items shrink.
    SegmentAccessible(SegmentedChoice *choice, int index) : m_choice(choice), m_index(index) {}

    bool isValid() const override { return m_choice && m_index < m_choice->items().size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_choice); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description))
            return {};
        // The name is the item's title, and a description request gets an empty string.
        return t == QAccessible::Name ? m_choice->items().at(m_index).second : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Columns start after the inset, each w wide: with w = 60, item 2 spans x 123 to 183 in
        // the control, and that box is then mapped to screen coordinates.
        const double w = Segmented::segmentWidth(m_choice->width(), int(m_choice->items().size()));
        const QRect local(int(Segmented::kInset + w * m_index), 0, int(w), m_choice->height());
        return QRect(m_choice->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.checkable = true;
        // Checked follows the control's index, so no state is stored here.
        s.checked = isValid() && m_choice->index() == m_index;
        s.focusable = true;
        s.disabled = !isValid() || !m_choice->isEnabled();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Pressing goes through choose, which writes the value and emits selectionWritten as a
        // release would.
        if (name == pressAction() && isValid())
            m_choice->choose(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<SegmentedChoice> m_choice;
    int m_index;
};

QAccessibleInterface *factory(const QString &key, QObject *object)
{
    // Qt tries factories with each class name up the object's hierarchy, and this one answers for
    // SegmentedChoice. The cast guards the pointer.
    if (key == QLatin1String("SegmentedChoice"))
        if (auto *choice = qobject_cast<SegmentedChoice *>(object))
            return new SegmentedAccessible(choice);
    return nullptr;
}

}  // namespace

SegmentedAccessible::SegmentedAccessible(SegmentedChoice *choice) : QAccessibleWidget(choice, QAccessible::Grouping) {}

SegmentedAccessible::~SegmentedAccessible()
{
    // Children were registered with QAccessible by id and are deleted through it here, so none
    // outlive the group.
    for (QAccessible::Id id : m_children)
        QAccessible::deleteAccessibleInterface(id);
}

void SegmentedAccessible::install()
{
    // A function-local static runs its initializer once, so constructing many controls installs
    // the factory only one time.
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}

SegmentedChoice *SegmentedAccessible::choice() const { return static_cast<SegmentedChoice *>(widget()); }

QString SegmentedAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value || t == QAccessible::Description) {
        const int index = choice()->index();
        // An index outside the items yields an empty string instead of an out-of-range read.
        return index >= 0 && index < choice()->items().size() ? choice()->items().at(index).second : QString();
    }
    return QAccessibleWidget::text(t);
}

int SegmentedAccessible::childCount() const { return int(choice()->items().size()); }

QAccessibleInterface *SegmentedAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Children are made lazily and in order: asking for child 3 first also creates children 0 to
    // 2, so each list position equals its item index.
    while (m_children.size() <= index) {
        auto *item = new SegmentAccessible(choice(), int(m_children.size()));
        m_children.append(QAccessible::registerAccessibleInterface(item));
    }
    return QAccessible::accessibleInterface(m_children.at(index));
}

int SegmentedAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (int i = 0; i < m_children.size(); ++i)
        if (QAccessible::accessibleInterface(m_children.at(i)) == child)
            return i;
    return -1;
}

QAccessibleInterface *SegmentedAccessible::childAt(int x, int y) const
{
    // x and y are screen coordinates, like the children's rects. Asking for each child creates any
    // that were not made yet.
    for (int i = 0; i < childCount(); ++i)
        if (QAccessibleInterface *item = child(i); item && item->rect().contains(x, y))
            return item;
    return nullptr;
}
