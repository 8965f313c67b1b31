#pragma once

class QApplication;

namespace DarkLook {

// Both programs' dark look: the Fusion style with a palette in the kit's colours and the kit's type.
void apply(QApplication &app);

}  // namespace DarkLook
