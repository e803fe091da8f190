// Inputs the fuzz targets once failed on, replayed through the real mivo
// binary and through the readers, and a check that the fuzz seeds are files
// the readers accept (a seed the reader refuses at once explores nothing).
//
// tests/fuzz_regressions/<target>/ holds the inputs of one target, as the
// target read them: an archive, a string pool, a compiled XML document, one
// or two resource tables back to back, or a configuration record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "ResFixtureBuilder.h"
#include "TestSupport.h"
#include "compile/xml/XMLNode.h"
#include "input/MivoFile.h"
#include "quorvexfw/ResStringPool.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResXMLTree.h"
#include "utils/Vector.h"
#include "ziparchive/zip_archive.h"

namespace {

namespace fs = std::filesystem;
using mivo_test::makeZip;
using mivo_test::readFile;
using mivo_test::runMivo;
using mivo_test::TempDir;
using mivo_test::writeFile;
using namespace quorvex;

const fs::path kRegressionDir = fs::path(__FILE__).parent_path() / "fuzz_regressions";

struct Input {
  std::string target;
  std::string name;
  std::string bytes;
};

std::vector<Input> regressionInputs() {
  std::vector<Input> inputs;
  if (!fs::is_directory(kRegressionDir)) return inputs;
  for (const auto& dir : fs::directory_iterator(kRegressionDir)) {
    if (!dir.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(dir.path())) {
      inputs.push_back({dir.path().filename().string(), file.path().filename().string(),
                        readFile(file.path().string())});
    }
  }
  return inputs;
}

// How the bytes of each target's input are put in a package for the dump
// and list commands.
std::string asPackage(const Input& in) {
  if (in.target == "ResTable_fuzzer") return makeZip({{"resources.arsc", in.bytes}});
  if (in.target == "ResXMLTree_fuzzer" || in.target == "XMLPrint_fuzzer") {
    return makeZip({{"QuorvexManifest.xml", in.bytes, true}});
  }
  if (in.target == "ResStringPool_fuzzer" || in.target == "ResTableConfig_fuzzer") return "";
  if (in.target == "Png_fuzzer") return "";  // images: replayed by the crunch tests
  return in.bytes;  // the archive targets
}

// The commands a user runs on a package from anywhere end with a status and,
// on failure, a message; never with a signal.
TEST(FuzzRegressionTest, CommandsOnKeptInputsEndWithAStatus) {
  const std::vector<Input> inputs = regressionInputs();
  ASSERT_FALSE(inputs.empty()) << "no inputs under " << kRegressionDir;
  for (const Input& in : inputs) {
    const std::string package = asPackage(in);
    if (package.empty()) continue;
    TempDir dir;
    const std::string path = dir.file("input.vix");
    writeFile(path, package);
    const std::vector<std::vector<std::string>> commands = {
        {"dump", "--values", "resources", path},
        {"dump", "configurations", path},
        {"dump", "strings", path},
        {"dump", "badging", path},
        {"dump", "permissions", path},
        {"dump", "xmltree", path, "QuorvexManifest.xml"},
        {"list", "-v", "-a", path},
    };
    for (const std::vector<std::string>& args : commands) {
      SCOPED_TRACE(in.target + "/" + in.name + ": mivo " + args[0] + " " + args[1] + " " + args[2]);
      const auto r = runMivo(args);
      EXPECT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << "\n" << r.err;
      if (r.status == 1) {
        EXPECT_FALSE(r.err.empty());
      }
    }
  }
}

// The readers themselves, as the targets drive them; under the sanitizer
// build a fault comes back as a report.
TEST(FuzzRegressionTest, ReadersTakeKeptInputs) {
  for (const Input& in : regressionInputs()) {
    SCOPED_TRACE(in.target + "/" + in.name);
    std::vector<uint8_t> bytes(in.bytes.begin(), in.bytes.end());
    if (in.target == "ResTable_fuzzer") {
      // The first table is as long as its chunk says; the rest is a second.
      size_t first = bytes.size();
      if (bytes.size() >= 8) {
        const uint32_t chunk = mivo_test::get32(in.bytes, 4);
        if (chunk >= 8 && chunk < bytes.size()) first = chunk;
      }
      ResTable res;
      res.add(bytes.data(), first, 1, true);
      if (first < bytes.size()) res.add(bytes.data() + first, bytes.size() - first, 2, true);
      for (size_t g = 0; g < res.getBasePackageCount(); ++g) {
        const uint32_t package = res.getBasePackageId(g);
        for (uint32_t t = 1; t <= res.getLastTypeIdForPackage(g) && t <= 32; ++t) {
          for (uint32_t e = 0; e < 32; ++e) {
            const uint32_t id = (package << 24) | (t << 16) | e;
            Res_value value;
            const ssize_t block = res.getResource(id, &value, true);
            if (block >= 0) res.resolveReference(&value, block);
            const ResTable::bag_entry* bag = nullptr;
            if (res.lockBag(id, &bag) >= 0) res.unlockBag(bag);
            ResTable::resource_name name;
            res.getResourceName(id, true, &name);
          }
        }
      }
      Vector<ResTable_config> configs;
      res.getConfigurations(&configs);
      for (size_t i = 0; i < configs.size(); ++i) {
        for (size_t j = 0; j < configs.size(); ++j) {
          configs[i].compare(configs[j]);
          configs[i].isBetterThan(configs[j], &configs[0]);
        }
        configs[i].toString();
      }
      Vector<String8> locales;
      res.getLocales(&locales);
    } else if (in.target == "ResXMLTree_fuzzer" || in.target == "XMLPrint_fuzzer") {
      ResXMLTree tree;
      tree.setTo(bytes.data(), bytes.size(), true);
      size_t steps = 0;
      ResXMLParser::event_code_t code;
      while ((code = tree.next()) != ResXMLParser::END_DOCUMENT &&
             code != ResXMLParser::BAD_DOCUMENT) {
        ASSERT_LT(++steps, bytes.size());
      }
    } else if (in.target == "ResStringPool_fuzzer") {
      ResStringPool pool(bytes.data(), bytes.size(), true);
      size_t len = 0;
      for (size_t i = 0; i < pool.size(); ++i) pool.stringAt(i, &len);
    } else if (in.target == "ResTableConfig_fuzzer") {
      ResTable_config a;
      ResTable_config b;
      if (a.copyFromDtoH(bytes.data(), bytes.size())) a.compare(b);
    }
  }
}

// Every seed is accepted by the reader of its kind.
TEST(FuzzSeedTest, ReadersAcceptEverySeed) {
  for (const std::string& kind : mivo_test::fuzzSeedKinds()) {
    const std::vector<mivo_test::FuzzSeed> seeds = mivo_test::fuzzSeeds(kind);
    EXPECT_FALSE(seeds.empty()) << kind;
    for (const auto& [name, data] : seeds) {
      SCOPED_TRACE(kind + "/" + name);
      if (kind == "zip") {
        // An archive without entries is for the editor; the read-only
        // reader refuses it as empty.
        const int32_t expected = name == "empty" ? zip_archive::kEmptyArchive : 0;
        zip_archive::ZipArchiveHandle handle;
        EXPECT_EQ(expected,
                  zip_archive::OpenArchiveFromMemory(data.data(), data.size(), "seed", &handle));
        zip_archive::CloseArchive(handle);
      } else if (kind == "pool") {
        ResStringPool pool;
        EXPECT_EQ(NO_ERROR, pool.setTo(data.data(), data.size(), true));
      } else if (kind == "xml") {
        ResXMLTree tree;
        ASSERT_EQ(NO_ERROR, tree.setTo(data.data(), data.size(), true));
        ResXMLParser::event_code_t code;
        while ((code = tree.next()) != ResXMLParser::END_DOCUMENT &&
               code != ResXMLParser::BAD_DOCUMENT) {
        }
        EXPECT_EQ(ResXMLParser::END_DOCUMENT, code);
      } else if (kind == "table") {
        size_t first = data.size();
        const uint32_t chunk = mivo_test::get32(data, 4);
        if (chunk < data.size()) first = chunk;
        ResTable res;
        EXPECT_EQ(NO_ERROR, res.add(data.data(), first, 1, true));
        if (first < data.size()) {
          EXPECT_EQ(NO_ERROR, res.add(data.data() + first, data.size() - first, 2, true));
        }
        EXPECT_GT(res.getBasePackageCount(), 0u);
      } else if (kind == "config") {
        if (data.size() >= 128) {
          ResTable_config a;
          EXPECT_TRUE(a.copyFromDtoH(data.data(), 64));
          EXPECT_TRUE(a.copyFromDtoH(data.data() + 64, data.size() - 64));
        }
      } else if (kind == "xmlsource" || kind == "values") {
        TempDir dir;
        writeFile(dir.file("seed.xml"), data);
        sp<MivoFile> file =
            new MivoFile(String8(dir.file("seed.xml").c_str()), MivoGroupEntry(), String8());
        EXPECT_NE(nullptr, XMLNode::parse(file));
      }
    }
  }
}

}  // namespace
