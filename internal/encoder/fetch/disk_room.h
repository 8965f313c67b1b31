#pragma once

#include <cstdint>
#include <string>

#include "internal/platform/base/error.h"

namespace tavo::encoder {

// The error of a download that stopped because its disk ran low.
inline constexpr const char* kDownloadDiskFull =
    "下载已停止：工作文件夹所在的磁盘空间不足，请清理出一些空间后重试";

// Payload of that error, for callers that tell it from a broken download.
struct OutOfRoom {};

// The room a download always leaves free on its disk for the encode and the other jobs of the work
// folder: a twentieth of the disk, at most 1 GiB. A body that never ends stops there.
std::uint64_t diskReserve(std::uint64_t diskBytes);

// An OutOfRoom error when the disk of `dir` has less than its reserve free, or less than the
// reserve and `more` bytes still to come; none when the disk cannot be read.
Error lowOnRoom(const std::string& dir, std::uint64_t more = 0);

}  // namespace tavo::encoder
