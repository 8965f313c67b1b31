/*
 * Holds the server's watermark settings in a record whose fields() hands each member to a visitor
 * under its key, in declaration order.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tavo::app {

// Placement and look of the server's watermark.
struct WatermarkSettings {
  bool Enabled = false;
  bool Player = false;
  std::string Position;
  double WidthRatio = 0;
  double Opacity = 0;
  int64_t Margin = 0;

  template <class F>
  void fields(F& f) {
    f("enabled", Enabled);
    f("player", Player);
    f("position", Position);
    f("width_ratio", WidthRatio);
    f("opacity", Opacity);
    f("margin", Margin);
  }
};

}  // namespace tavo::app
