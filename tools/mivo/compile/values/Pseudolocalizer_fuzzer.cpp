// Pseudolocalizes outside text with each method: the first byte picks the
// method, the rest (UTF-8) is split at U+0001 into the runs of text of one
// string. Neither method may lose or invent text: without a method the
// output is the input, and the bidirectional output is the input plus
// direction marks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compile/values/Pseudolocalizer.h"
#include "utils/String16.h"

using quorvex::String16;

namespace {

std::u16string withoutMarks(const std::u16string& s) {
  std::u16string out;
  for (char16_t c : s) {
    if (c != 0x200f && c != 0x202e && c != 0x202c) out.push_back(c);
  }
  return out;
}

std::u16string u16(const String16& s) { return std::u16string(s.string(), s.size()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const PseudolocalizationMethod method = static_cast<PseudolocalizationMethod>(data[0] % 3);
  const std::u16string all = u16(String16(reinterpret_cast<const char*>(data + 1), size - 1));
  std::vector<std::u16string> runs(1);
  for (char16_t c : all) {
    if (c == 0x0001) {
      runs.emplace_back();
    } else {
      runs.back().push_back(c);
    }
  }

  Pseudolocalizer pseudo(method);
  std::u16string in;
  std::u16string out = u16(pseudo.start());
  for (const std::u16string& run : runs) {
    in += run;
    out += u16(pseudo.text(String16(run.data(), run.size())));
  }
  out += u16(pseudo.end());

  if (method == NO_PSEUDOLOCALIZATION && out != in) __builtin_trap();
  if (method == PSEUDO_BIDI && withoutMarks(out) != withoutMarks(in)) __builtin_trap();

  // The expansion always reaches the length asked for.
  const size_t length = size > 1 ? (data[1] | (size > 2 ? data[2] << 8 : 0)) % 2048 : 0;
  if (pseudo_generate_expansion(length).size() < length) __builtin_trap();
  return 0;
}
