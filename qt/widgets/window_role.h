#pragma once

// Over accessibility a top-level window made of a plain widget is a nameless "filler" to Qt; screen readers
// announce a window only by the frame role. This gives the programs' own windows that role (Qt's dialogs and
// main windows have theirs already), named by the window title.
namespace WindowRole {

// Registers the accessibility factory once per process; call it before the windows are made.
void install();

}  // namespace WindowRole
