#include "internal/config/transcode.h"

#include "internal/platform/json/record_writer.h"

namespace tavo::config {

std::string transcodeJSON(const Transcode& t) {
  // Only a non-finite number could fail to encode, and these are all integers.
  return json::encodeRecord(t).value();
}

}  // namespace tavo::config
