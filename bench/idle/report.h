#pragma once

#include "bench/idle/measure.h"
#include "bench/idle/scene.h"

class Session;

// The bench's lines on standard output: what it measures, and each scene's figures against its targets.
namespace Report {

void header(const Session &session, int seconds);
// Prints the scene's figures; whether every one met its target and none is missing.
bool scene(const Scene &scene, const Figures &f);

}  // namespace Report
