/*
 * Parses command-line flags in the way of Go's flag package. Each declaration records a typed
 * pointer per name and stores the default at once. parse walks the arguments up to the first
 * non-flag, and set converts each value according to the pointer's type. Errors are kept through
 * fail, and usage renders the declared flags in order.
 */
#include "internal/platform/flags/flag_set.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>

namespace tavo::flags {
namespace {

enum class IntParse { kOk, kSyntax, kRange };

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Underscores may only separate digits (a base prefix counts as one).
bool underscoresOk(std::string_view s) {
  // saw records the last kind of character: '^' at the start, '0' a digit, '_' an underscore and
  // '!' anything else. An underscore is allowed only right after a digit.
  char saw = '^';
  std::size_t i = 0;
  bool hex = false;
  // A base prefix counts as a digit, so "0x_ff" passes while "_1" fails.
  if (s.size() >= 2 && s[0] == '0' && (lower(s[1]) == 'b' || lower(s[1]) == 'o' || lower(s[1]) == 'x')) {
    i = 2;
    saw = '0';
    hex = lower(s[1]) == 'x';
  }
  for (; i < s.size(); ++i) {
    char c = lower(s[i]);
    if ((c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f')) {
      saw = '0';
    } else if (c == '_') {
      if (saw != '0') return false;
      saw = '_';
    } else {
      if (saw == '_') return false;
      saw = '!';
    }
  }
  return saw != '_';
}

// A signed 64-bit integer: an optional sign, then decimal, or 0x / 0o / 0b / a leading 0 for
// hexadecimal, octal and binary, with "_" allowed between digits.
IntParse parseInt(std::string_view s, std::int64_t& out) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return IntParse::kSyntax;
  std::string_view whole = s;
  unsigned base = 10;
  if (s[0] == '0') {
    // A prefix is read only when at least one character follows it. "0x" alone therefore falls to
    // octal and then fails on the x.
    char p = s.size() >= 3 ? lower(s[1]) : 0;
    base = p == 'b' ? 2 : p == 'o' ? 8 : p == 'x' ? 16 : 8;
    s.remove_prefix(p == 'b' || p == 'o' || p == 'x' ? 2 : 1);
  }
  std::uint64_t n = 0;
  bool underscores = false;
  for (char c : s) {
    if (c == '_') {
      underscores = true;
      continue;
    }
    char l = lower(c);
    unsigned d = l >= '0' && l <= '9'   ? static_cast<unsigned>(l - '0')
                 : l >= 'a' && l <= 'z' ? static_cast<unsigned>(l - 'a' + 10)
                                        : 99;
    if (d >= base) return IntParse::kSyntax;
    // Checked before multiplying so n never wraps; "99999999999999999999" stops here with kRange.
    if (n > (std::numeric_limits<std::uint64_t>::max() - d) / base) return IntParse::kRange;
    n = n * base + d;
  }
  // Underscores are skipped while summing and judged afterwards against the whole unsigned text.
  if (underscores && !underscoresOk(whole)) return IntParse::kSyntax;
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  // The magnitude may be 2^63 only when negative, which gives INT64_MIN; a positive 2^63 is out of
  // range.
  if (negative ? n > kLimit : n >= kLimit) return IntParse::kRange;
  // 0 - n wraps in unsigned arithmetic, and the conversion to int64 yields the negative value.
  out = negative ? static_cast<std::int64_t>(0 - n) : static_cast<std::int64_t>(n);
  return IntParse::kOk;
}

bool parseBool(std::string_view s, bool& out) {
  for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (s == t) {
      out = true;
      return true;
    }
  }
  for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (s == f) {
      out = false;
      return true;
    }
  }
  return false;
}

}  // namespace

FlagSet::FlagSet(std::string name) : name_(std::move(name)) {}

void FlagSet::add(std::string name, Target target, std::string defaultText, std::string help) {
  // These names could never match the way parse splits an argument, since it strips dashes and
  // cuts at "=".
  if (name.empty() || name[0] == '-' || name.find('=') != std::string::npos)
    throw std::invalid_argument("参数名不对：" + name);
  if (find(name)) throw std::invalid_argument("参数重复声明：-" + name);
  flags_.push_back({std::move(name), target, std::move(defaultText), std::move(help)});
}

void FlagSet::addString(std::string name, std::string* target, std::string value, std::string help) {
  // A string default is shown quoted in usage, and an empty one is not shown at all.
  std::string shown = value.empty() ? "" : "\"" + value + "\"";
  *target = std::move(value);
  add(std::move(name), target, std::move(shown), std::move(help));
}

void FlagSet::addInt(std::string name, int* target, int value, std::string help) {
  *target = value;
  // Zero defaults get no default text, so usage does not print them.
  add(std::move(name), target, value ? std::to_string(value) : "", std::move(help));
}

void FlagSet::addInt64(std::string name, std::int64_t* target, std::int64_t value, std::string help) {
  *target = value;
  add(std::move(name), target, value ? std::to_string(value) : "", std::move(help));
}

void FlagSet::addBool(std::string name, bool* target, bool value, std::string help) {
  *target = value;
  add(std::move(name), target, value ? "true" : "", std::move(help));
}

FlagSet::Flag* FlagSet::find(std::string_view name) {
  for (Flag& f : flags_)
    if (f.name == name) return &f;
  return nullptr;
}

bool FlagSet::fail(std::string text) {
  error_ = std::move(text);
  return false;
}

bool FlagSet::set(Flag& flag, const std::string& value) {
  std::string what = "参数 -" + flag.name + " 的值 \"" + value + "\" ";
  if (auto* s = std::get_if<std::string*>(&flag.target)) {
    **s = value;
    return true;
  }
  if (auto* b = std::get_if<bool*>(&flag.target)) {
    return parseBool(value, **b) || fail(what + "不对，应为 true 或 false");
  }
  std::int64_t n = 0;
  IntParse r = parseInt(value, n);
  // A syntax error is reported before the target type matters; only well-formed values reach the
  // range checks below.
  if (r == IntParse::kSyntax) return fail(what + "不对，应为整数");
  if (auto* i = std::get_if<int*>(&flag.target)) {
    // Both kRange and a value outside int fall through to the out-of-range error; e.g. 2147483648.
    if (r == IntParse::kOk && std::in_range<int>(n)) {
      **i = static_cast<int>(n);
      return true;
    }
  } else if (r == IntParse::kOk) {
    *std::get<std::int64_t*>(flag.target) = n;
    return true;
  }
  return fail(what + "超出范围");
}

FlagSet::Outcome FlagSet::parse(const std::vector<std::string>& args) {
  // A parse starts clean, so an earlier run's positional arguments and error do not linger.
  positional_.clear();
  error_.clear();
  std::size_t i = 0;
  while (i < args.size()) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') break;  // "", "-" and words are positional
    std::size_t dashes = arg[1] == '-' ? 2 : 1;
    // A bare "--" is consumed and ends the flags, so what follows is positional even if it looks
    // like a flag.
    if (dashes == 2 && arg.size() == 2) {
      ++i;
      break;
    }
    std::string name = arg.substr(dashes);
    // Three dashes, or a name that starts with "=", is malformed; e.g. "---title" leaves "-title"
    // here.
    if (name[0] == '-' || name[0] == '=') {
      fail("参数写法不对：" + arg);
      return Outcome::kError;
    }
    ++i;
    bool hasValue = false;
    std::string value;
    // Only the first "=" splits, so "-server=a=b" sets the value "a=b".
    if (std::size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      hasValue = true;
    }
    Flag* flag = find(name);
    if (!flag) {
      // Help is recognised only when no flag of that name is declared, and whatever value is
      // attached.
      if (name == "h" || name == "help") return Outcome::kHelp;
      fail("没有这个参数：-" + name);
      return Outcome::kError;
    }
    // A boolean without "=" is set true and never takes the next argument.
    if (std::holds_alternative<bool*>(flag->target) && !hasValue) {
      *std::get<bool*>(flag->target) = true;
      continue;
    }
    if (!hasValue) {
      if (i == args.size()) {
        fail("参数 -" + name + " 需要一个值");
        return Outcome::kError;
      }
      value = args[i++];
    }
    if (!set(*flag, value)) return Outcome::kError;
  }
  // i points past the last flag, and past a dropped "--"; everything from there on is positional.
  positional_.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return Outcome::kOk;
}

void FlagSet::parseOrExit(const std::vector<std::string>& args) {
  Outcome outcome = parse(args);
  if (outcome == Outcome::kOk) return;
  // On an error the message comes before the usage text; help prints usage alone.
  std::string text = outcome == Outcome::kError ? error_ + "\n" + usage() : usage();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  std::exit(outcome == Outcome::kHelp ? 0 : 2);
}

namespace {

// As Go's flag.UnquoteUsage: a word in back quotes in the help names the value (and loses its quotes);
// without one a value is named by its type.
std::pair<std::string, std::string> valueNameAndHelp(const std::string& help, std::string typeName) {
  size_t open = help.find('`');
  size_t close = open == std::string::npos ? open : help.find('`', open + 1);
  // With no closing back quote, the help stays as written and the type name is used.
  if (close == std::string::npos) return {std::move(typeName), help};
  std::string name = help.substr(open + 1, close - open - 1);
  // E.g. "listen on `port`" gives the name port and the help "listen on port".
  return {name, help.substr(0, open) + name + help.substr(close + 1)};
}

}  // namespace

std::string FlagSet::usage() const {
  std::string out = "用法: " + name_ + " [参数]\n";
  for (const Flag& f : flags_) {
    out += "  -" + f.name;
    std::string typeName;
    if (std::holds_alternative<std::string*>(f.target)) typeName = "string";
    if (std::holds_alternative<int*>(f.target) || std::holds_alternative<std::int64_t*>(f.target))
      typeName = "int";
    auto [valueName, help] = valueNameAndHelp(f.help, typeName);
    // A boolean shows no value name even when its help has a quoted word, and an empty type name
    // shows nothing.
    if (!valueName.empty() && !std::holds_alternative<bool*>(f.target)) out += " " + valueName;
    out += "\n    \t";
    for (char c : help) out += c == '\n' ? std::string("\n    \t") : std::string(1, c);
    if (!f.defaultText.empty()) out += "（默认 " + f.defaultText + "）";
    out += '\n';
  }
  return out;
}

}  // namespace tavo::flags
