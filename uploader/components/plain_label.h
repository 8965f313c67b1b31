#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// A label that shows its text as plain text, never as markup: server messages, names, file names
// and paths reach these labels.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);
// The same label wrapping over as many lines as it needs.
QLabel *wrappingLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);
// Makes an existing label plain text in the font and colour.
void dressPlain(QLabel *label, const QFont &font, const QColor &color);
// Sets the colour a widget draws its text in, whichever of the two text roles it takes: inside a
// scroll area's viewport a label draws with the viewport's Text role.
void setTextColor(QWidget *widget, const QColor &color);
