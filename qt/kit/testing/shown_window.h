#pragma once

#include <QWidget>

namespace tavo::test {

// A plain window already shown, for widgets and motions that only move while a window shows them.
struct ShownWindow {
    QWidget window;
    ShownWindow()
    {
        window.resize(300, 200);
        window.show();
    }
};

}  // namespace tavo::test
