#pragma once

#include <QString>
#include <optional>

// Paths with every link on the way resolved, as `pwd -P` gives them.
namespace PhysicalPath {
// The absolute path with no link in it; nullopt when path does not exist.
std::optional<QString> ofExisting(const QString &path);
// The same for a path whose last folders may not exist yet: the part that exists is resolved, the
// rest follows as written ("." and ".." taken away); nullopt when not even "/" resolves.
std::optional<QString> of(const QString &path);
}  // namespace PhysicalPath
