#pragma once

// What one job's finish costs the app, with a short and with a long history: the done line, the child's end,
// the list's glide (each frame painted) and the history file written. Prints both figures and their ratio.
namespace FinishBench {

void run();

}  // namespace FinishBench
