#pragma once

class QAbstractButton;
class QWidget;

// Makes button the screen's default: Return and Enter anywhere on screen press it.
void makeDefaultButton(QWidget *screen, QAbstractButton *button);
