// Feeds outside bytes to the configuration record reader and the BCP 47
// parser, and runs every operation on what comes out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "quorvexfw/ResTableConfig.h"

using quorvex::ResTable_config;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResTable_config a;
  ResTable_config b;
  if (size >= 128) {
    // Two records side by side: a file's configurations.
    if (!a.copyFromDtoH(data, 64) || !b.copyFromDtoH(data + 64, size - 64)) return 0;
  } else {
    // A locale tag, as given on a command line.
    std::string tag(reinterpret_cast<const char*>(data), size);
    a.setBcp47Locale(tag.c_str());
    b.setBcp47Locale("en-US");
  }
  char locale[quorvex::RESTABLE_MAX_LOCALE_LEN];
  a.getBcp47Locale(locale, true);
  a.toString();
  b.toString();
  a.compare(b);
  a.compareLogical(b);
  a.diff(b);
  a.match(b);
  a.isBetterThan(b, &b);
  a.isBetterThan(b, &a);
  a.isBetterThan(b, nullptr);
  return 0;
}
