#pragma once

#include <QBoxLayout>

// Box layouts without margins: the widget they fill draws its own padding, or has none.
namespace BareLayout {

// A column or row on parent (none: one to nest with addLayout); a spacing of −1 keeps the style's.
QVBoxLayout *vbox(QWidget *parent, int spacing = -1);
QHBoxLayout *hbox(QWidget *parent, int spacing = -1);

}  // namespace BareLayout
