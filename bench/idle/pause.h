#pragma once

// Waiting while the bench's own events (its children's output, the film site's requests) keep being handled.
namespace Pause {

void forMs(int ms);

}  // namespace Pause
