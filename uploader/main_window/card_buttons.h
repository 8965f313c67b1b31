#pragma once

#include <QString>

// Widths of the cards' trailing buttons, known before any card exists, so the list can size rows it has
// not built.
namespace CardButtons {

int width(const QString &text, const QString &symbol = {});
// Buttons side by side with the cards' 8-point gap.
int rowWidth(std::initializer_list<int> widths);
int height();

}  // namespace CardButtons
