/*
 * Run ignores its arguments and returns one fixed error.
 */
#include "internal/encoder/pipeline.h"

namespace tavo::encoder {

Result<RunResult> Run(const Context::Ptr&, const Emit&, const JobOptions&) {
  return Error("这个版本还不能处理视频：转码流程尚未完成");
}

}  // namespace tavo::encoder
