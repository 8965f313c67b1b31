#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// The single-line field of the settings: plain, 30 high, on a faint rounded plate, with its prompt
// as placeholder and accessible name.
QLineEdit *inlineField(const QString &prompt, QWidget *parent = nullptr);
