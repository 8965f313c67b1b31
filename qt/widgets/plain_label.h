#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// Labels that show their text as plain text, never as markup: server messages, names, file names,
// paths and page texts reach these labels.
namespace PlainLabel {

// In the widget's own font and colour.
QLabel *make(const QString &text = {}, QWidget *parent = nullptr);
QLabel *make(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);
// The same label wrapping over as many lines as it needs.
QLabel *wrapping(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);
// Makes an existing label plain text in the font and colour.
void dress(QLabel *label, const QFont &font, const QColor &color);

}  // namespace PlainLabel
