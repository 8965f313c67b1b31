#pragma once

// What one job's finish costs the app, with a short and with a long history: the done line, the child's end,
// the list's glide (each frame painted) and the history file written. Prints both figures and their ratio, then
// twenty finishes at once over the long history: until all are written, and the window loop's longest pause.
namespace FinishBench {

void run();

}  // namespace FinishBench
