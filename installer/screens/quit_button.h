#pragma once

class QAbstractButton;

// Makes button end the program at once, however it is pressed: by mouse, by keyboard, or through its
// press action over accessibility, where Qt's own would hold it down for 100 ms before the click.
void makeQuitButton(QAbstractButton *button);
