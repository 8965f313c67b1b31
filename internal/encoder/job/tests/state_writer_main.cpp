// Saves two alternating states into a job folder as fast as it can, until killed.
#include <string>

#include "internal/encoder/job/job_state.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  tavo::encoder::jobState a{"fp", std::string(32, 'a'), "transcoding", "", "", "", 0};
  tavo::encoder::jobState b{"fp", std::string(32, 'b'), "encoded", "v1", "/src/x.mp4", "片名", 0};
  for (unsigned long i = 0;; ++i) (i % 2 ? a : b).save(argv[1]);
}
