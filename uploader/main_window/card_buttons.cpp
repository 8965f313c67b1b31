/*
 * Measures the ghost buttons that cards show, by building a throwaway StyledButton. Widths are
 * cached per text and symbol, and the height is measured once from a sample label.
 */
#include "uploader/main_window/card_buttons.h"

#include "qt/kit/ghost_button_style.h"
#include "qt/widgets/styled_button.h"

#include <QHash>

namespace CardButtons {

int width(const QString &text, const QString &symbol)
{
    static QHash<QString, int> widths;
    const QString key = text + QLatin1Char('|') + symbol;
    const auto it = widths.constFind(key);
    if (it != widths.constEnd())
        return *it;
    StyledButton probe(text, GhostButtonStyle(Qt::white).look());
    probe.setSymbol(symbol);
    const int w = probe.sizeHint().width();
    widths.insert(key, w);
    return w;
}

int rowWidth(std::initializer_list<int> widths)
{
    int total = 0;
    // The gap goes only before buttons after a nonzero running total: {60, 40} gives 60 + 8 + 40 =
    // 108.
    for (const int w : widths)
        total += (total > 0 ? 8 : 0) + w;
    return total;
}

int height()
{
    static const int h = StyledButton(QStringLiteral("取消"), GhostButtonStyle(Qt::white).look()).sizeHint().height();
    return h;
}

}  // namespace CardButtons
