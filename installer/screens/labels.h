#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace Labels {

// The screens' labels: plain text (texts from outside never render as markup), centred.
QLabel *centred(const QString &text, const QFont &font, const QColor &color, QWidget *parent);
// Gives an existing label that look.
void dress(QLabel *label, const QFont &font, const QColor &color);

}  // namespace Labels
