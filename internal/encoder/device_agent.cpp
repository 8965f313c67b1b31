/*
 * Watch returns a fixed error at once and ignores its context and options.
 */
#include "internal/encoder/device_agent.h"

namespace tavo::encoder {

Error Watch(const Context::Ptr&, const WatchOptions&) {
  return Error("这个版本还不能作为远程转码设备：设备代理尚未完成");
}

}  // namespace tavo::encoder
