#pragma once

#include <vector>

#include "internal/app/variant.h"
#include "internal/platform/base/error.h"
#include "internal/transcode/probe.h"

namespace tavo::transcode {

// A file cut short (an interrupted download) keeps a container that promises its whole length,
// while ffmpeg reads what is there and ends without an error: the encode compares the package
// with that promise.

// Seconds the package holds by its playlists: its shortest rendition as the playlist lists it
// (what is left when no segment's time stamps could be read).
double heldSeconds(const std::vector<app::Variant>& variants);

// Seconds the source promises to play: the container's length (a sound that outlasts the
// picture plays to its end), else the video stream's.
double promisedSeconds(const Probe& probe);

// The payload of a source that was read only in part.
struct IncompleteSource {
  double Promised = 0;
  double Held = 0;
};

// The refusal of a copied rendition whose last picture the source cut off mid-way.
Error cutPictureRefusal();

// Refuses a package that falls clearly short of the `promised` length: below 90 % of it and
// more than a second short, so a container whose duration is a little off still passes. An
// unknown length (0) promises nothing.
Error checkReadWhole(double promised, double held);

// The length to register: what the package holds, never more than the source promised (when
// the container gives no length, what the package holds).
double registeredSeconds(double promised, double held);

}  // namespace tavo::transcode
