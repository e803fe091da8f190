// Opens arbitrary bytes as an archive and extracts every entry it lists.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ziparchive/zip_archive.h"

namespace za = quorvex::zip_archive;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  za::ZipArchiveHandle handle;
  if (za::OpenArchiveFromMemory(data, size, "fuzz", &handle) == 0) {
    void* cookie;
    if (za::StartIteration(handle, &cookie) == 0) {
      za::ZipEntry entry;
      std::string_view name;
      while (za::Next(cookie, &entry, &name) == 0) {
        // Bound the output so that a lying size can't exhaust memory.
        std::vector<uint8_t> out(entry.uncompressed_length < (1u << 20) ? entry.uncompressed_length
                                                                        : (1u << 20));
        za::ExtractToMemory(handle, &entry, out.data(), static_cast<uint32_t>(out.size()));
      }
      za::EndIteration(cookie);
    }
  }
  za::CloseArchive(handle);
  return 0;
}
