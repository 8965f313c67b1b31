/*
 * Builds the command every outside fetch program starts from, carrying the fetch's public-only and
 * memory-limit settings.
 */
#include "internal/encoder/fetch/fetch_child.h"

namespace tavo::encoder {

process::Command fetchChild(const FetchOptions& o, std::string program) {
  process::Command cmd;
  cmd.program = std::move(program);
  cmd.withoutProxyVariables = o.PublicOnly;
  cmd.memoryLimit = o.ChildMemory;
  return cmd;
}

}  // namespace tavo::encoder
