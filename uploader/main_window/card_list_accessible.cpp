/*
 * Gives assistive tools a view of the card list whose children are the row widgets now visible on
 * its viewport, sorted by their top edge, so hidden spare widgets never appear among them. The
 * factory builds a list interface for the list itself, and row interfaces for cards and the
 * history header only when they sit directly on a list's viewport. A row reports the list, not the
 * viewport, as its parent. Every query recomputes the visible rows, so indices follow the current
 * scroll position.
 */
#include "uploader/main_window/card_list_accessible.h"

#include "uploader/main_window/card_list.h"

#include <QAccessibleWidget>
#include <algorithm>

namespace {

// The widgets of the rows on screen, top first: only the rows in view have widgets, spares hidden.
QList<QWidget *> shownRows(const CardList *list)
{
    QList<QWidget *> rows;
    // Direct children only: a card's own buttons and labels are not rows.
    for (QWidget *w : list->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisible())
            rows.append(w);
    }
    // A stable sort keeps child order for two rows drawn at the same top, so indices do not swap
    // between calls.
    std::stable_sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return rows;
}

class ListAccessible : public QAccessibleWidget
{
public:
    explicit ListAccessible(CardList *list) : QAccessibleWidget(list, QAccessible::List) {}

    CardList *list() const { return static_cast<CardList *>(widget()); }
    int childCount() const override { return int(shownRows(list()).size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> rows = shownRows(list());
        return index >= 0 && index < rows.size() ? QAccessible::queryAccessibleInterface(rows[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A child that is not a shown row, or whose object is not a widget, gives -1 from indexOf.
        return child ? int(shownRows(list()).indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (QWidget *row : shownRows(list())) {
            // x and y are screen coordinates, so each row's rectangle is mapped to global from its
            // top-left corner before the test.
            if (QRect(row->mapToGlobal(QPoint(0, 0)), row->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(row);
        }
        return nullptr;
    }
};

// A row sits on the list's viewport, but belongs to the list itself.
class RowAccessible : public QAccessibleWidget
{
public:
    RowAccessible(QWidget *row, QAccessible::Role role, const QString &fallbackName = {})
        : QAccessibleWidget(row, role), m_fallbackName(fallbackName)
    {}

    QAccessibleInterface *parent() const override
    {
        QWidget *viewport = widget()->parentWidget();
        // Skips the viewport so the list's interface is the row's parent, matching the children
        // ListAccessible reports.
        return QAccessible::queryAccessibleInterface(viewport ? viewport->parentWidget() : nullptr);
    }
    QString text(QAccessible::Text t) const override
    {
        const QString text = QAccessibleWidget::text(t);
        return t == QAccessible::Name && text.isEmpty() ? m_fallbackName : text;
    }

private:
    QString m_fallbackName;
};

// True only when row's parent is the viewport of a CardList; otherwise the factory returns nullptr
// and other factories or Qt's default interface apply.
bool onList(QObject *row)
{
    QObject *viewport = row->parent();
    auto *list = viewport ? qobject_cast<CardList *>(viewport->parent()) : nullptr;
    return list && list->viewport() == viewport;
}

QAccessibleInterface *factory(const QString &key, QObject *object)
{
    if (key == QLatin1String("CardList"))
        return new ListAccessible(static_cast<CardList *>(object));
    if (key == QLatin1String("CardFrame") && onList(object))
        return new RowAccessible(static_cast<QWidget *>(object), QAccessible::ListItem);
    if (key == QLatin1String("HistoryHeader") && onList(object))
        return new RowAccessible(static_cast<QWidget *>(object), QAccessible::Grouping, QStringLiteral("历史记录"));
    return nullptr;
}

}  // namespace

void CardListAccessible::install()
{
    // A function-local static is initialised once, so repeated calls install the factory a single
    // time.
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}
