#pragma once

#include "uploader/kit/fonts.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// A plain-text label in the kit's type, centred; texts from outside never render as markup.
QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent);
// Gives an existing label that look.
void dressLabel(QLabel *label, const QFont &font, const QColor &color);
