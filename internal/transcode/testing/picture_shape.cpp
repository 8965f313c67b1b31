/*
 * Reads the width, height and sample aspect ratio of a file's first video stream from ffprobe's
 * JSON, and computes the shape a player shows from them.
 */
#include "internal/transcode/testing/picture_shape.h"

#include <nlohmann/json.hpp>

#include "internal/platform/process/find_executable.h"
#include "internal/platform/process/run.h"

namespace tavo::test {

double PictureShape::shown() const {
  // A 720×576 picture with SAR 16:15 shows 720·16 ÷ (15·576) ≈ 1.333.
  return static_cast<double>(Width) * static_cast<double>(SARNum) /
         (static_cast<double>(SARDen) * static_cast<double>(Height));
}

std::optional<PictureShape> pictureShape(const std::string& path) {
  process::Command cmd;
  cmd.program = process::findExecutable("ffprobe");
  // "-allowed_extensions ALL" lets the HLS reader open segments and key files whatever their
  // extension.
  cmd.args = {"-v",
              "error",
              "-allowed_extensions",
              "ALL",
              "-select_streams",
              "v:0",
              "-show_entries",
              "stream=width,height,sample_aspect_ratio",
              "-of",
              "json",
              path};
  auto out = process::run(nullptr, cmd);
  if (!out.ok() || !out->status.success()) return std::nullopt;
  // Parsing without exceptions: malformed JSON gives a discarded value that is not an object, so
  // the result is nothing.
  const auto tree = nlohmann::json::parse(out->output, nullptr, false);
  if (!tree.is_object() || !tree.contains("streams") || tree["streams"].empty()) return std::nullopt;
  const auto& s = tree["streams"][0];
  PictureShape shape;
  shape.Width = s.value("width", int64_t{0});
  shape.Height = s.value("height", int64_t{0});
  if (shape.Width <= 0 || shape.Height <= 0) return std::nullopt;
  const std::string sar = s.value("sample_aspect_ratio", "");
  if (const auto colon = sar.find(':'); colon != std::string::npos) {
    // A part that is zero or negative keeps the 1:1 default, and so does a value with no colon.
    const int64_t num = std::stoll(sar.substr(0, colon)), den = std::stoll(sar.substr(colon + 1));
    if (num > 0 && den > 0) {
      shape.SARNum = num;
      shape.SARDen = den;
    }
  }
  return shape;
}

}  // namespace tavo::test
