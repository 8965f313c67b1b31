// Splits the input at NUL bytes into an argument list and reads it with a set shaped like the
// encoder's commands: no crash, and on success the positional arguments are a tail of the input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "internal/platform/flags/flag_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  std::string text;
  std::int64_t big = 0;
  int small = 0;
  bool flag = false;
  tavo::flags::FlagSet set("fuzz");
  set.addString("server", &text, "d", "text");
  set.addInt64("category", &big, 0, "int64");
  set.addInt("workers", &small, 12, "int");
  set.addBool("force", &flag, false, "bool");
  set.addBool("t", &flag, true, "short bool");

  auto outcome = set.parse(args);
  if (outcome == tavo::flags::FlagSet::Outcome::kOk) {
    const auto& rest = set.positional();
    if (rest.size() > args.size()) std::abort();
    for (std::size_t i = 0; i < rest.size(); ++i)
      if (rest[i] != args[args.size() - rest.size() + i]) std::abort();
    if (!rest.empty() && rest.size() < args.size()) {
      // What ends the flags is a word, "-" or "" (kept), or "--" (dropped).
      const std::string& first = rest.front();
      const std::string& before = args[args.size() - rest.size() - 1];
      bool ends = first.size() < 2 || first[0] != '-' || before == "--";
      if (!ends) std::abort();
    }
  } else if (outcome == tavo::flags::FlagSet::Outcome::kError && set.errorText().empty()) {
    std::abort();
  }
  (void)set.usage();
  return 0;
}
