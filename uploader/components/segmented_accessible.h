#pragma once

#include <QAccessibleWidget>

class SegmentedChoice;

// A segmented choice over accessibility: a group named by the control's accessible name that says the
// chosen item's title as its value and description (read when the focus comes to it), whose children are
// one radio button per item, checked when selected, pressed to choose it.
class SegmentedAccessible : public QAccessibleWidget
{
public:
    explicit SegmentedAccessible(SegmentedChoice *choice);
    ~SegmentedAccessible() override;

    // Registers the factory once per process.
    static void install();

    SegmentedChoice *choice() const;
    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    mutable QList<QAccessible::Id> m_children;
};
