#include "internal/platform/http/http_date.h"

#include <gtest/gtest.h>

namespace tavo::http {
namespace {

TEST(HttpDateTest, ReadsTheThreeFormsAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> unix;
  };
  const Case cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 1994", 784111777},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseHttpDate(c.text), c.unix);
  }
  // A NUL inside the value cuts nothing short: the whole text is refused.
  EXPECT_EQ(parseHttpDate(std::string_view("Sun, 06 Nov 1994 08:49:37 GMT\0x", 31)), std::nullopt);
}

}  // namespace
}  // namespace tavo::http
