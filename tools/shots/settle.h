#pragma once

#include <functional>

// Runs the event loop on the real clock until done() holds or ms have passed; returns done().
bool runUntil(const std::function<bool()> &done, int ms);
