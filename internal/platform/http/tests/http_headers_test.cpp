/*
 * Tests HttpHeaders alone: lookups by name ignore case while values keep the order they were
 * added, set replaces every value of a name, remove drops them all, and validate refuses names
 * that are not tokens and values holding CR, LF, NUL or other control bytes, though a tab passes.
 */
#include "internal/platform/http/http_headers.h"

#include <gtest/gtest.h>

#include "internal/platform/http/http_error.h"

namespace tavo::http {
namespace {

TEST(HttpHeadersTest, LookupIgnoresCaseAndKeepsEveryValue) {
  HttpHeaders h;
  h.add("Set-Cookie", "a=1");
  h.add("content-type", "text/plain");
  h.add("SET-COOKIE", "b=2");

  EXPECT_TRUE(h.has("Content-Type"));
  EXPECT_EQ(h.get("CONTENT-TYPE"), "text/plain");
  EXPECT_EQ(h.values("set-cookie"), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_EQ(h.get("X-Missing"), "");
  EXPECT_TRUE(h.values("X-Missing").empty());

  h.set("Set-Cookie", "c=3");
  EXPECT_EQ(h.values("Set-Cookie"), (std::vector<std::string>{"c=3"}));
  h.remove("set-cookie");
  EXPECT_FALSE(h.has("Set-Cookie"));
  // Only the content-type entry is left, so set left no duplicate and remove took every Set-Cookie
  // entry.
  EXPECT_EQ(h.entries().size(), 1u);
}

TEST(HttpHeadersTest, RefusesWhatCannotBeSentAsItStands) {
  struct Case {
    std::string name;
    std::string value;
    bool ok;
  };
  const Case cases[] = {
      {"X-Amz-Meta", "plain value", true},
      {"X-Tab", "a\tb", true},
      {"X-Utf8", "中文", true},
      {"X-Empty", "", true},
      {"!#$%&'*+-.^_`|~09azAZ", "v", true},
      {"X-Crlf", "a\r\nX-Injected: 1", false},
      {"X-Lf", "a\nb", false},
      {"X-Cr", "a\rb", false},
      {"X-Nul", std::string("a\0b", 3), false},
      {"X-Ctl", "a\x01", false},
      {"X-Del", "a\x7f", false},
      {"", "v", false},
      {"Bad Name", "v", false},
      {"Bad:Name", "v", false},
      {"Bad\r\nName", "v", false},
      {"Bad(Name)", "v", false},
      {"名字", "v", false},
  };
  for (const auto& c : cases) {
    HttpHeaders h;
    // A valid Accept entry comes first, so a refusal shows validate checks past the first entry.
    h.add("Accept", "*/*");
    h.add(c.name, c.value);
    Error e = h.validate();
    EXPECT_EQ(e.ok(), c.ok) << "name=" << c.name;
    if (!e.ok()) {
      ASSERT_NE(e.find<HttpError>(), nullptr);
      EXPECT_EQ(e.find<HttpError>()->kind, HttpError::Kind::kBadRequest);
      // A header value may be a token: the text must not quote it.
      if (!c.value.empty() && c.value != "v") {
        EXPECT_EQ(e.message().find(c.value), std::string::npos) << e.message();
      }
    }
  }
}

}  // namespace
}  // namespace tavo::http
