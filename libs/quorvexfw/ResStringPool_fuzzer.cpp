// Loads outside bytes as a string pool and reads every string, in both
// encodings, every style span, and looks every string up again by value.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "quorvexfw/ResStringPool.h"

using namespace quorvex;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mivo_test::writeFuzzSeedsIfAsked();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size heap copy, so that reading one byte past the input is
  // caught; the pool also gets a copy of its own to check that path.
  std::vector<uint8_t> bytes(data, data + size);
  ResStringPool pool;
  if (pool.setTo(bytes.data(), bytes.size()) != NO_ERROR) return 0;

  const size_t count = pool.size();
  const size_t styles = pool.styleCount();
  pool.isSorted();
  pool.isUTF8();
  pool.bytes();
  for (size_t i = 0; i <= count; ++i) {  // one past the end, too
    size_t len = 0;
    const char16_t* s = pool.stringAt(i, &len);
    pool.string8At(i, &len);
    pool.string8ObjectAt(i);
    // A second request reads the converted copy kept for UTF-8 pools.
    s = pool.stringAt(i, &len);
    if (s != nullptr) pool.indexOfString(s, len);
  }
  for (size_t i = 0; i <= styles; ++i) {
    const ResStringPool_span* span = pool.styleAt(i);
    // A valid pool guarantees the END word before the end of its style data.
    for (; span != nullptr && span->name.index != ResStringPool_span::END; ++span) {
      size_t len = 0;
      pool.stringAt(span->name.index, &len);
    }
  }
  pool.indexOfString(u"missing", 7);

  ResStringPool copy;
  copy.setTo(data, size, true);
  return 0;
}
