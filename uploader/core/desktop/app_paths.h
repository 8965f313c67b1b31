#pragma once

#include <QString>

// Where the uploader keeps its files on this machine (XDG data and cache homes).
namespace AppPaths {

// Folder of history.json and pending.json; created on each call (failure ignored).
QString dataFolder();
// The encoder's work folder under the user's caches; not created here.
QString workFolder();

}  // namespace AppPaths
