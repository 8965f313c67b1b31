#pragma once

#include <QColor>
#include <QString>

// The status line under a card's meta line: its text and how it is drawn.
struct CardStatus {
    QString text;
    QColor color;
    int maxLines = 1;
    bool selectable = false;
    bool monospaced = false;
};
