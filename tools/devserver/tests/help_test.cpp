#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "internal/platform/process/run.h"

namespace tavo::devserver {
namespace {

// A line that still holds English prose once what is quoted, paths, placeholders and names are taken out:
// three or more plain words in a row.
bool readsAsEnglish(std::string line) {
  static const std::regex kNotProse(R"re("[^"]*"|`[^`]*`|<[^>]*>|\S*[/_.=:\-]\S*)re");
  static const std::regex kProse(R"([A-Za-z]+( [A-Za-z]+){2,})");
  line = std::regex_replace(line, kNotProse, " ");
  return std::regex_search(line, kProse);
}

TEST(HelpTest, TheRealProgramExplainsItselfInChinese) {
  for (const char* flag : {"--help", "-h"}) {
    process::Command cmd;
    cmd.program = TAVO_DEVSERVER_BIN;
    cmd.args = {flag};
    cmd.mergeStderr = true;
    auto outcome = process::run(nullptr, cmd);
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(outcome->status.code(), 0);
    const std::string& text = outcome->output;
    for (const char* part : {"开发用的视频服务器替身", "-config", "配置文件是一个 JSON 对象", "控制接口",
                             "/dev/faults", "\"verify\": true"})
      EXPECT_NE(text.find(part), std::string::npos) << part;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_FALSE(readsAsEnglish(line)) << line;
      // A flag's value is named in words, not by its type.
      EXPECT_FALSE(std::regex_search(line, std::regex(R"(^\s+-\S+ (string|int)$)"))) << line;
    }
    EXPECT_NE(text.find("  -config 配置文件\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  -api-port 端口\n"), std::string::npos) << text;
  }
  // The check itself finds what it is for.
  EXPECT_TRUE(readsAsEnglish("The configuration file is one JSON object. Only \"accounts\" is required:"));
  EXPECT_FALSE(readsAsEnglish("  POST   /dev/storage/stop | start     停掉或重开存储端口"));
}

}  // namespace
}  // namespace tavo::devserver
