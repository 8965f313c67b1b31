/*
 * Checks a folder's disk for room: its free space must cover a reserve (a twentieth of the disk,
 * capped) plus the bytes still to come.
 */
#include "internal/encoder/fetch/disk_room.h"

#include <sys/statvfs.h>

#include <algorithm>

namespace tavo::encoder {

std::uint64_t diskReserve(std::uint64_t diskBytes) {
  return std::min<std::uint64_t>(diskBytes / 20, std::uint64_t(1) << 30);
}

Error lowOnRoom(const std::string& dir, std::uint64_t more) {
  struct statvfs fs {};
  if (::statvfs(dir.c_str(), &fs) != 0) return {};
  const std::uint64_t free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  const std::uint64_t keep = diskReserve(static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize);
  // Testing free >= keep first keeps free - keep from wrapping below zero.
  if (free >= keep && free - keep >= more) return {};
  return Error::typed(kDownloadDiskFull, OutOfRoom{});
}

}  // namespace tavo::encoder
