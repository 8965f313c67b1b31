// Feeds arbitrary bytes to the reader and checks what the writer and the record reader make of
// the tree: no crash, output that is valid UTF-8 and safe to embed, and a text that reads back
// to the same tree.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "internal/platform/json/json_reader.h"
#include "internal/platform/json/json_writer.h"
#include "internal/platform/json/record_reader.h"
#include "internal/platform/json/record_writer.h"
#include "internal/platform/json/utf8.h"

namespace {

struct Inner {
  std::string name;
  std::int64_t height = 0;
  template <class F>
  void fields(F& f) {
    f("name", name);
    f("height", height);
  }
};

struct Outer {
  std::string mode;
  bool flag = false;
  int small = 0;
  double ratio = 0;
  std::vector<std::string> names;
  std::vector<Inner> items;
  std::map<std::string, std::int64_t> counts;
  std::optional<bool> maybe;
  Inner inner;
  template <class F>
  void fields(F& f) {
    f("mode", mode, tavo::json::kOmitEmpty);
    f("flag", flag);
    f("small", small);
    f("ratio", ratio);
    f("names", names);
    f("items", items);
    f("counts", counts);
    f("maybe", maybe, tavo::json::kOmitEmpty);
    f("inner", inner);
  }
};

void check(bool ok) {
  if (!ok) std::abort();
}

bool validUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = tavo::utf8SequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto tree = tavo::json::parse(input, 1 << 20);
  if (!tree) return 0;

  auto text = tavo::json::encode(*tree);
  check(text.ok());  // a parsed tree holds only finite numbers
  check(validUtf8(*text));
  for (char c : *text) check(c != '<' && c != '>' && c != '&' && c != '\n');
  check(text->find("\xE2\x80\xA8") == std::string::npos && text->find("\xE2\x80\xA9") == std::string::npos);
  auto again = tavo::json::parse(*text);
  check(again.ok() && *again == *tree);

  Outer record;
  tavo::json::decode(*tree, record);
  auto written = tavo::json::encodeRecord(record);
  check(written.ok());
  Outer back;
  check(tavo::json::decodeText(*written, back).ok());
  auto rewritten = tavo::json::encodeRecord(back);
  check(rewritten.ok() && *rewritten == *written);
  return 0;
}
