// A compiled Unicode-aware regular expression (PCRE2 with UTF and UCP).
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct pcre2_real_code_8;

namespace talmir {

class Regex {
 public:
  // Throws std::invalid_argument with the engine's message when the pattern does not compile.
  explicit Regex(std::string_view pattern);
  // True when the pattern matches anywhere in `subject` (a search, not a whole-text match).
  bool search(std::string_view subject) const;
  const std::string& pattern() const { return pattern_; }

 private:
  struct Free {
    void operator()(pcre2_real_code_8* code) const;
  };
  std::string pattern_;
  std::unique_ptr<pcre2_real_code_8, Free> code_;
};

}  // namespace talmir
