#pragma once

class QApplication;

// The application's dark look: the Fusion style with a palette in the kit's colours.
void applyDarkLook(QApplication &app);
