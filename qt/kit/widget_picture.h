#pragma once

#include <QPixmap>

class QWidget;

// A picture of a widget and its children over transparency, without the background it would inherit from its
// parent (a plain grab() fills that in), for motions that draw a widget over its parent's own backdrop.
QPixmap widgetPicture(QWidget *widget);
