// The colour analysis when memory runs out for the prepared rows: the run
// ends with the message and exit status 1.
#include "images/PngColorAnalysis.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace {

bool underAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
  return __has_feature(address_sanitizer);
#else
  return false;
#endif
}

// The address space this process has mapped, in bytes.
rlim_t mappedBytes() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

TEST(AnalyzeImageTest, NoMemoryForThePreparedRowsEndsTheRun) {
  if (underAddressSanitizer()) GTEST_SKIP() << "the sanitizer's own mappings defeat the limit";
  // 64 MiB of pixels; the prepared rows take 32 MiB more.
  image_info image;
  ASSERT_TRUE(image.allocate(4096, 4096));
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);  // the message is printed on standard output
        struct rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = mappedBytes() + (8 << 20);
        setrlimit(RLIMIT_AS, &limit);
        ColorAnalysis analysis;
        analyze_image("big.png", image, 0, &analysis);
        _exit(0);
      },
      testing::ExitedWithCode(1), "Can't allocate output buffer!\n");
}

}  // namespace
