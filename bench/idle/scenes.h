#pragma once

#include "bench/idle/scene.h"

#include <QList>

class Session;
struct Options;

// The windows measured, in order: the uploader's login screen, its main window empty and with 20 cards (one
// running), the installer's ready screen and the collector window on the film site's fixture pages.
namespace Scenes {

QList<Scene> all(const Session &session, const Options &options);

}  // namespace Scenes
