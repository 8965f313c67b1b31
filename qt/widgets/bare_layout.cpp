/*
 * Margin-free column and row makers: each creates the box layout on its parent and passes it
 * through strip.
 */
#include "qt/widgets/bare_layout.h"

namespace BareLayout {

namespace {
template <typename Layout> Layout *strip(Layout *layout, int spacing)
{
    layout->setContentsMargins(0, 0, 0, 0);
    // A negative spacing leaves the style's own spacing in place.
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return layout;
}
}  // namespace

QVBoxLayout *vbox(QWidget *parent, int spacing) { return strip(new QVBoxLayout(parent), spacing); }
QHBoxLayout *hbox(QWidget *parent, int spacing) { return strip(new QHBoxLayout(parent), spacing); }

}  // namespace BareLayout
