#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavo::flags {

// A command's flags. "-x" and "--x" are the same; a value is joined by "=" or is the next
// argument (taken whatever it looks like); a boolean takes a value only in the joined form;
// reading stops at the first argument that is no flag, and "--" ends the flags and is dropped;
// a repeated flag keeps its last value.
class FlagSet {
 public:
  enum class Outcome { kOk, kHelp, kError };

  explicit FlagSet(std::string name);

  // Each declaration stores its default in *target at once. A name is declared only once.
  void addString(std::string name, std::string* target, std::string value, std::string help);
  void addInt(std::string name, int* target, int value, std::string help);
  void addInt64(std::string name, std::int64_t* target, std::int64_t value, std::string help);
  void addBool(std::string name, bool* target, bool value, std::string help);

  // kHelp for -h, -help or --help when no such flag is declared; kError with errorText() for a
  // malformed flag, an unknown one, a missing value or a value of the wrong form.
  Outcome parse(const std::vector<std::string>& args);
  // parse, then on help print usage() to standard error and exit 0, on an error print
  // errorText() and usage() there and exit 2.
  void parseOrExit(const std::vector<std::string>& args);

  // The arguments after the flags.
  const std::vector<std::string>& positional() const { return positional_; }
  const std::string& errorText() const { return error_; }
  // The flags in declaration order with their help texts and non-zero defaults.
  std::string usage() const;

 private:
  using Target = std::variant<std::string*, int*, std::int64_t*, bool*>;
  struct Flag {
    std::string name;
    Target target;
    std::string defaultText;  // empty when the default is the zero value
    std::string help;
  };

  void add(std::string name, Target target, std::string defaultText, std::string help);
  Flag* find(std::string_view name);
  bool set(Flag& flag, const std::string& value);
  bool fail(std::string text);

  std::string name_;
  std::vector<Flag> flags_;
  std::vector<std::string> positional_;
  std::string error_;
};

}  // namespace tavo::flags
