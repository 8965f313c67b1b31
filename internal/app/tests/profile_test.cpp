/*
 * Tests that profile parsing never fails and that Apply narrows only a copy of the transcode
 * settings.
 */
#include "internal/app/profile.h"

#include <gtest/gtest.h>

namespace tavo::app {
namespace {

config::Transcode ladder() {
  config::Transcode t;
  t.Mode = "auto";
  t.CompressLevel = "balanced";
  // The last rung, 360p, is the only optional one, so every mode except custom drops it.
  t.Renditions = {
      {"1080p", 1080, "5000k"}, {"720p", 720, "2800k"}, {"480p", 480, "1200k"}, {"360p", 360, "800k", true}};
  return t;
}

std::vector<std::string> names(const config::Transcode& t) {
  std::vector<std::string> out;
  for (const auto& r : t.Renditions) out.push_back(r.Name);
  return out;
}

// Empty and unreadable text both give mode "default". The cases also show that keys match
// regardless of case, unknown keys are dropped and a null mode counts as empty.
TEST(ProfileTest, ParseNeverFails) {
  struct Case {
    std::string text;
    std::string json;
  } cases[] = {
      {"", "{\"mode\":\"default\"}"},
      {"not json", "{\"mode\":\"default\"}"},
      {"{\"mode\":\"original\"}", "{\"mode\":\"original\"}"},
      {"{\"MODE\":\"custom\",\"renditions\":[\"720p\"],\"hevc\":false}",
       "{\"mode\":\"custom\",\"renditions\":[\"720p\"],\"hevc\":false}"},
      {"{\"mode\":\"compress\",\"level\":\"small\",\"extra\":1}",
       "{\"mode\":\"compress\",\"level\":\"small\"}"},
      // A wrong type drops only that field.
      {"{\"mode\":\"custom\",\"renditions\":\"720p\",\"hevc\":true}", "{\"mode\":\"custom\",\"hevc\":true}"},
      {"{\"mode\":null}", "{\"mode\":\"default\"}"},
  };
  for (const auto& c : cases) EXPECT_EQ(profileJSON(ParseProfile(c.text)), c.json) << c.text;
}

TEST(ProfileTest, ApplyNarrowsACopyOfTheSettings) {
  const config::Transcode base = ladder();
  // Custom keeps the ladder's order, so 1080p comes before 360p whatever the request's order. A
  // request naming only unknown rungs keeps all four, optional included, and compress without a
  // level keeps "balanced".
  struct Case {
    std::string profile;
    std::vector<std::string> renditions;
    std::string mode;
    std::string level;
  } cases[] = {
      {"{}", {"1080p", "720p", "480p"}, "auto", "balanced"},
      {"{\"mode\":\"original\"}", {"1080p", "720p", "480p"}, "auto", "balanced"},
      {"{\"mode\":\"compress\",\"level\":\"small\"}", {"1080p", "720p", "480p"}, "compress", "small"},
      {"{\"mode\":\"compress\"}", {"1080p", "720p", "480p"}, "compress", "balanced"},
      {"{\"mode\":\"custom\",\"renditions\":[\"360p\",\"1080p\"]}", {"1080p", "360p"}, "auto", "balanced"},
      {"{\"mode\":\"custom\",\"renditions\":[\"4k\"]}",
       {"1080p", "720p", "480p", "360p"},
       "auto",
       "balanced"},
  };
  for (const auto& c : cases) {
    auto t = ParseProfile(c.profile).Apply(base);
    EXPECT_EQ(names(t), c.renditions) << c.profile;
    EXPECT_EQ(t.Mode, c.mode) << c.profile;
    EXPECT_EQ(t.CompressLevel, c.level) << c.profile;
  }
  // The base ladder still has all four rungs after every Apply.
  EXPECT_EQ(names(base).size(), 4u);

  config::Transcode allOptional;
  allOptional.Renditions = {{"a", 1, "", true}, {"b", 2, "", true}};
  // When every rung is optional, none is dropped.
  EXPECT_EQ(names(Profile{"default"}.Apply(allOptional)), (std::vector<std::string>{"a", "b"}));

  auto hevc = ParseProfile("{\"mode\":\"custom\",\"hevc\":true}").Apply(base);
  EXPECT_TRUE(hevc.HEVC);
  // The HEVC override counts only in custom mode.
  auto keep = ParseProfile("{\"mode\":\"default\",\"hevc\":true}").Apply(base);
  EXPECT_FALSE(keep.HEVC);
}

}  // namespace
}  // namespace tavo::app
