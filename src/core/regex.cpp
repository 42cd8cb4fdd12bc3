/*
 * Wraps a PCRE2 8-bit pattern compiled with UTF and UCP, owned through a unique_ptr whose deleter
 * frees it.
 */
#include "core/regex.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

namespace talmir {

void Regex::Free::operator()(pcre2_code* code) const { pcre2_code_free(code); }

// The pattern is passed with its length, so it needs no terminating NUL and may contain one.
Regex::Regex(std::string_view pattern) : pattern_(pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF | PCRE2_UCP, &error,
                            &offset, nullptr));
  if (!code_) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    throw std::invalid_argument(reinterpret_cast<const char*>(message));
  }
}

// Match data sized for the pattern is created and freed on each call; any negative code, whether
// no match or an error, gives false.
bool Regex::search(std::string_view subject) const {
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(code_.get(), nullptr), pcre2_match_data_free);
  // A subject that is not valid UTF-8 makes the engine report an error, which counts as no match.
  int rc =
      pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data.get(), nullptr);
  return rc >= 0;
}

}  // namespace talmir
