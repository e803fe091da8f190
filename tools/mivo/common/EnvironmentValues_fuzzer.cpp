// Feeds outside text to the parsers of the tool's environment variables
// (MIVO_JOBS, SOURCE_DATE_EPOCH) and checks what they accept against the
// rules: decimal digits only, in range, and the value the digits spell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/EntryTime.h"
#include "common/JobCount.h"

namespace {

// The digits' value, or UINT64_MAX when it is not all digits or larger
// than 18 digits hold.
uint64_t valueOf(const std::string& text) {
  if (text.empty()) return UINT64_MAX;
  uint64_t value = 0;
  size_t significant = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return UINT64_MAX;
    if (value > 0 || c != '0') significant++;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (significant > 18) return UINT64_MAX;
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Environment values are C strings: anything after a NUL is not seen.
  const std::string text = std::string(reinterpret_cast<const char*>(data), size).c_str();
  const uint64_t digits = valueOf(text);

  size_t jobs = 0;
  const char* reason = nullptr;
  if (parseJobCount(text.c_str(), &jobs, &reason) == quorvex::NO_ERROR) {
    if (jobs < 1 || jobs > 1024 || jobs != digits) abort();
  } else if (reason == nullptr || (digits >= 1 && digits <= 1024)) {
    abort();
  }

  time_t when = 0;
  reason = nullptr;
  if (parseSourceDateEpoch(text.c_str(), &when, &reason) == quorvex::NO_ERROR) {
    if (digits > 4354819199 || when < 315532800 || when % 2 != 0) abort();
    if (digits >= 315532800 && static_cast<uint64_t>(when) != (digits & ~uint64_t{1})) abort();
  } else if (reason == nullptr || digits <= 4354819199) {
    abort();
  }
  return 0;
}
