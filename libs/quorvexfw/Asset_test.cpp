/*
 * Checks how assets over plain files, file ranges and gzip files are read, sought and buffered,
 * and how a gzip header is parsed. The tests write their input into a temporary directory, open
 * it, and compare what comes back with the string that content() produced. That string is
 * deterministic, so the expected bytes at a position are simply a substr of it. Sizes are chosen
 * on both sides of 4096 bytes for plain files and 65536 bytes for gzip, where isAllocated()
 * changes its answer.
 */
#include "quorvexfw/Asset.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <memory>
#include <string>

#include "ResFixtureBuilder.h"
#include "TestSupport.h"
#include "quorvexfw/ZipUtils.h"

using quorvex::_FileAsset;
using quorvex::Asset;
using quorvex::BAD_INDEX;
using quorvex::NO_ERROR;

namespace {

// Bytes that do not compress to nothing, so that stream sizes are realistic.
std::string content(size_t size) {
  // The fixed seed makes every call repeat the same sequence, so a shorter content is a prefix of
  // a longer one. The unsigned product wraps modulo 2^32, and its upper half picks one of the
  // letters 'a' to 'g'.
  std::string s(size, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245 + 12345;
    s[i] = static_cast<char>('a' + (x >> 16) % 7);
  }
  return s;
}

// Reads the rest of the asset in pieces of `chunk` bytes.
std::string readAll(Asset* asset, size_t chunk) {
  // Collects pieces until read() returns 0 at the end. A negative result also ends the loop, but
  // it fails the expectation, so an error cannot pass for a normal end.
  std::string out;
  std::string buf(chunk, '\0');
  for (;;) {
    const ssize_t n = asset->read(buf.data(), buf.size());
    if (n <= 0) {
      EXPECT_EQ(0, n);
      break;
    }
    out.append(buf.data(), static_cast<size_t>(n));
  }
  return out;
}

}  // namespace

TEST(AssetTest, FileAssetReadsSmallFilesAndMapsLargeOnes) {
  mivo_test::TempDir dir;
  // 4095 is the last size held in allocated memory and 4096 the first that is not; 0 checks that
  // an empty file still yields a non-null buffer.
  for (size_t size : {0, 1, 4095, 4096, 10000}) {
    SCOPED_TRACE(size);
    const std::string data = content(size);
    const std::string path = dir.file("f" + std::to_string(size));
    mivo_test::writeFile(path, data);
    std::unique_ptr<Asset> asset(Asset::createFromFile(path.c_str(), Asset::ACCESS_UNKNOWN));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(static_cast<off64_t>(size), asset->getLength());
    // Reading first, then asking for the buffer, must not disturb either.
    std::string head(std::min<size_t>(size, 10), '\0');
    EXPECT_EQ(static_cast<ssize_t>(head.size()), asset->read(head.data(), head.size()));
    const void* buf = asset->getBuffer(true);
    ASSERT_NE(nullptr, buf);
    // getBuffer(true) asks for an aligned buffer, so the two low address bits must be zero.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(buf) & 3);
    EXPECT_EQ(data, std::string(static_cast<const char*>(buf), size));
    EXPECT_EQ(size < 4096, asset->isAllocated());
    // The buffer holds the whole content, yet the read position must still be just after the head.
    EXPECT_EQ(data.substr(head.size()), readAll(asset.get(), 777));
    off64_t start = -1, length = -1;
    const int fd = asset->openFileDescriptor(&start, &length);
    EXPECT_GE(fd, 0);
    // A plain file is its own content, so the descriptor's range starts at 0 and spans the full
    // length. The caller owns this descriptor and closes it.
    EXPECT_EQ(0, start);
    EXPECT_EQ(static_cast<off64_t>(size), length);
    if (fd >= 0) close(fd);
  }
  EXPECT_EQ(nullptr, Asset::createFromFile(dir.file("missing").c_str(), Asset::ACCESS_UNKNOWN));
  // A directory can be opened read-only on POSIX systems, so it needs a refusal of its own, apart
  // from the missing file.
  EXPECT_EQ(nullptr, Asset::createFromFile(dir.path().c_str(), Asset::ACCESS_UNKNOWN));
}

TEST(AssetTest, SeekStaysInsideTheContent) {
  mivo_test::TempDir dir;
  const std::string data = content(100);
  mivo_test::writeFile(dir.file("gz"), mivo_test::gzipFile(data));
  mivo_test::writeFile(dir.file("plain"), data);
  // The same steps run over a plain and a compressed asset, which must behave alike.
  std::unique_ptr<Asset> assets[] = {
      std::unique_ptr<Asset>(
          Asset::createFromFile(dir.file("plain").c_str(), Asset::ACCESS_RANDOM)),
      std::unique_ptr<Asset>(
          Asset::createFromCompressedFile(dir.file("gz").c_str(), Asset::ACCESS_RANDOM)),
  };
  struct Case {
    off64_t offset;
    int whence;
    off64_t expected;  // -1: refused, position unchanged
  };
  // The cases build on each other: 40, then 10 further to 50, then 95 and 100. The refused ones
  // leave it at 100, where -101 from the current position would give -1. The end itself is a valid
  // position, one byte beyond is not, and 7 is no known whence.
  const Case cases[] = {
      {40, SEEK_SET, 40}, {10, SEEK_CUR, 50}, {-5, SEEK_END, 95},   {0, SEEK_END, 100},
      {1, SEEK_END, -1},  {-1, SEEK_SET, -1}, {-101, SEEK_CUR, -1}, {101, SEEK_SET, -1},
      {0, 7, -1},         {30, SEEK_SET, 30},
  };
  for (auto& asset : assets) {
    ASSERT_NE(nullptr, asset);
    off64_t position = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.offset << "/" << c.whence);
      EXPECT_EQ(c.expected, asset->seek(c.offset, c.whence));
      if (c.expected >= 0) position = c.expected;
      EXPECT_EQ(100 - position, asset->getRemainingLength());
      // Reading one byte shows where the asset really stands, beyond what seek() reported. The
      // read moves the position, so it is set back before the next relative case.
      char byte = 0;
      const ssize_t n = asset->read(&byte, 1);
      if (position == 100) {
        EXPECT_EQ(0, n);
      } else {
        EXPECT_EQ(1, n);
        EXPECT_EQ(data[position], byte);
        asset->seek(position, SEEK_SET);
      }
    }
  }
}

TEST(AssetTest, FileChunkReadsItsOwnRange) {
  mivo_test::TempDir dir;
  const std::string data = content(20000);
  const std::string path = dir.file("f");
  mivo_test::writeFile(path, data);

  _FileAsset chunk;
  // The chunk covers file bytes 5000 to 10999, and its positions count from its own start. Seeking
  // to 3000 therefore reaches file byte 8000 and leaves 3000 bytes to read.
  ASSERT_EQ(NO_ERROR, chunk.openChunk(path.c_str(), open(path.c_str(), O_RDONLY), 5000, 6000));
  std::string buf(1000, '\0');
  ASSERT_EQ(1000, chunk.read(buf.data(), buf.size()));
  EXPECT_EQ(data.substr(5000, 1000), buf);
  EXPECT_EQ(3000, chunk.seek(3000, SEEK_SET));
  EXPECT_EQ(data.substr(8000, 3000), readAll(&chunk, 999));
  const void* all = chunk.getBuffer(false);
  ASSERT_NE(nullptr, all);
  EXPECT_EQ(data.substr(5000, 6000), std::string(static_cast<const char*>(all), 6000));

  _FileAsset past;
  // 19000 + 1001 is 20001, one byte more than the file has.
  EXPECT_EQ(BAD_INDEX, past.openChunk(path.c_str(), open(path.c_str(), O_RDONLY), 19000, 1001));
}

TEST(AssetTest, CompressedFileInflatesWholeOrStreams) {
  mivo_test::TempDir dir;
  for (size_t size : {0, 100, 65536, 65537, 300000}) {
    SCOPED_TRACE(size);
    const std::string data = content(size);
    const std::string path = dir.file("g" + std::to_string(size) + ".gz");
    mivo_test::writeFile(path, mivo_test::gzipFile(data));
    std::unique_ptr<Asset> asset(
        Asset::createFromCompressedFile(path.c_str(), Asset::ACCESS_STREAMING));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(static_cast<off64_t>(size), asset->getLength());
    off64_t start, length;
    // The file holds deflated bytes, so no descriptor range could stand for the content.
    EXPECT_EQ(-1, asset->openFileDescriptor(&start, &length));

    std::string first(std::min<size_t>(size, 1000), '\0');
    EXPECT_EQ(static_cast<ssize_t>(first.size()), asset->read(first.data(), first.size()));
    EXPECT_EQ(data.substr(0, first.size()), first);
    // Up to 64 KiB the first read inflates everything; beyond, it streams.
    EXPECT_EQ(size <= 65536, asset->isAllocated());
    EXPECT_EQ(data.substr(first.size()), readAll(asset.get(), 4096));

    // Backwards and forwards again, including the streamed case.
    const off64_t middle = static_cast<off64_t>(size / 2);
    EXPECT_EQ(middle, asset->seek(middle, SEEK_SET));
    EXPECT_EQ(data.substr(middle), readAll(asset.get(), 10000));

    // The position is at the end by now, but the buffer must hold everything from byte 0, and even
    // a streamed asset counts as allocated afterwards.
    const void* buf = asset->getBuffer(false);
    ASSERT_NE(nullptr, buf);
    EXPECT_EQ(data, std::string(static_cast<const char*>(buf), size));
    EXPECT_TRUE(asset->isAllocated());
  }
}

TEST(AssetTest, CompressedFileRefusesWhatIsNotGzip) {
  mivo_test::TempDir dir;
  const std::string plain = dir.file("plain.gz");
  mivo_test::writeFile(plain, "this is not gzip data at all");
  EXPECT_EQ(nullptr, Asset::createFromCompressedFile(plain.c_str(), Asset::ACCESS_UNKNOWN));
  std::string truncated = mivo_test::gzipFile(content(1000));
  // Five bytes are fewer than the ten of the fixed gzip header, so the file is refused on opening.
  truncated.resize(5);
  mivo_test::writeFile(dir.file("short.gz"), truncated);
  EXPECT_EQ(nullptr,
            Asset::createFromCompressedFile(dir.file("short.gz").c_str(), Asset::ACCESS_UNKNOWN));

  // A damaged deflate stream is found when the content is inflated.
  std::string damaged = mivo_test::gzipFile(content(1000));
  // Starts behind the ten-byte header and stops before the eight-byte trailer. Both stay intact,
  // so opening succeeds and the damage shows only on inflating.
  for (size_t i = 12; i < damaged.size() - 8; i += 3) damaged[i] = '\xFF';
  mivo_test::writeFile(dir.file("bad.gz"), damaged);
  std::unique_ptr<Asset> asset(
      Asset::createFromCompressedFile(dir.file("bad.gz").c_str(), Asset::ACCESS_UNKNOWN));
  ASSERT_NE(nullptr, asset);
  EXPECT_EQ(nullptr, asset->getBuffer(false));
  char byte;
  EXPECT_EQ(-1, asset->read(&byte, 1));
}

// Descriptor 0 is a descriptor like any other: the asset must use it and
// close it.
TEST(AssetTest, CompressedFileOnDescriptorZero) {
  mivo_test::TempDir dir;
  const std::string data = content(5000);
  const std::string path = dir.file("zero.gz");
  mivo_test::writeFile(path, mivo_test::gzipFile(data));

  const int savedStdin = dup(0);
  ASSERT_GE(savedStdin, 0);
  // POSIX hands out the lowest free descriptor, so the next open gets 0.
  close(0);
  std::unique_ptr<Asset> asset(
      Asset::createFromCompressedFile(path.c_str(), Asset::ACCESS_UNKNOWN));
  const bool usesZero = fcntl(0, F_GETFD) != -1;
  std::string got;
  if (asset != nullptr) got = readAll(asset.get(), 1000);
  asset.reset();
  const bool zeroClosed = fcntl(0, F_GETFD) == -1;
  // Standard input is restored before the checks below, because a failing ASSERT leaves the test
  // at once.
  dup2(savedStdin, 0);
  close(savedStdin);

  ASSERT_TRUE(usesZero);
  EXPECT_EQ(data, got);
  EXPECT_TRUE(zeroClosed);
}

TEST(ZipUtilsTest, ExamineGzipReadsHeaderFieldsAndTrailer) {
  mivo_test::TempDir dir;
  const std::string data = content(3000);
  std::string gz = mivo_test::gzipFile(data);
  // Add FNAME and FEXTRA fields to the header.
  std::string withFields = gz.substr(0, 10);
  // Sets the flag bits for FEXTRA (0x04) and FNAME (0x08). The extra field comes first, as a
  // little-endian length of 3 and its bytes, then the zero-terminated name. The explicit count of
  // 5 keeps the zero byte inside the literal.
  withFields[3] = 0x04 | 0x08;
  withFields += std::string("\x03\x00xyz", 5) + "name.txt" + std::string(1, '\0');
  withFields += gz.substr(10);
  mivo_test::writeFile(dir.file("f.gz"), withFields);

  FILE* fp = fopen(dir.file("f.gz").c_str(), "rb");
  ASSERT_NE(nullptr, fp);
  int method = 0;
  long uncompressed = 0, compressed = 0;
  unsigned long crc = 0;
  ASSERT_TRUE(quorvex::ZipUtils::examineGzip(fp, &method, &uncompressed, &compressed, &crc));
  EXPECT_EQ(8, method);
  EXPECT_EQ(3000, uncompressed);
  // The 18 bytes are header and trailer of the original gz. The 14 bytes of added fields must not
  // be counted as compressed data.
  EXPECT_EQ(static_cast<long>(gz.size() - 18), compressed);
  EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(data.data()), 3000), crc);
  std::string out(3000, '\0');
  uint32_t outCrc = 0;
  // No offset is passed, so this relies on examineGzip leaving fp at the first deflated byte.
  EXPECT_TRUE(
      quorvex::ZipUtils::inflateToBuffer(fp, out.data(), uncompressed, compressed, &outCrc));
  EXPECT_EQ(data, out);
  EXPECT_EQ(crc, outCrc);
  fclose(fp);
}
