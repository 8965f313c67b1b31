#pragma once

#include "uploader/main_window/card_status.h"

#include <QFont>
#include <QRect>

class QLabel;

// Where the text column of a card puts its rows, and so how tall the card is. One computation serves both
// the cards and the list, which sizes rows whose cards do not exist.
namespace CardLayout {

struct Column {
    bool stages = false;
    bool progress = false;
    CardStatus status;
};

struct Rows {
    QRect title, meta, stages, progress, status;
    int height = 0;  // of the whole card
};

QFont titleFont();
QFont metaFont();
QFont statusFont(bool monospaced);
// Lines the status takes at width, at most its maxLines.
int statusLines(const CardStatus &status, int width);
// Shows the status in its label with the font and wrapping statusLines measured it by.
void showStatus(QLabel *label, const CardStatus &status);
Rows rows(const Column &column, int width);
int height(const Column &column, int width);

}  // namespace CardLayout
