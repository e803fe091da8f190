// A small app written into a temporary directory for the package command's
// end-to-end tests, with helpers to run `mivo package` on it and to look at
// the package it made with mivo itself and with independent ZIP readers.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "PngFixture.h"
#include "TestSupport.h"

namespace mivo_test {

inline constexpr char kPlatformNs[] = "http://schemas.quorvex.com/vix/res/quorvex";

// A manifest of `package` whose root element carries `attrs` and holds
// `body`.
inline std::string manifestXml(const std::string& package, const std::string& body = "",
                               const std::string& attrs = "") {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
             "<manifest xmlns:quorvex=\"") +
         kPlatformNs + "\" package=\"" + package + "\"" + attrs + ">\n" + body + "</manifest>\n";
}

// A tiny valid PNG (2x2, opaque), for image resources.
inline std::string tinyPng(uint32_t rgba = 0x336699ff) {
  return encodeRgbaPng(RgbaImage(2, 2, rgba));
}

class PackageApp {
 public:
  // Writes `files` (path below the app directory, contents); the manifest,
  // when there is one, is QuorvexManifest.xml at the top.
  explicit PackageApp(const std::vector<std::pair<std::string, std::string>>& files = {}) {
    write(files);
  }

  void write(const std::vector<std::pair<std::string, std::string>>& files) const {
    for (const auto& [path, contents] : files) {
      const std::filesystem::path full = mDir.file(path);
      std::filesystem::create_directories(full.parent_path());
      writeFile(full.string(), contents);
    }
  }

  std::string path(const std::string& name = "") const {
    return name.empty() ? mDir.path() : mDir.file(name);
  }

  // Runs mivo with `args`; a leading "$A" in an argument stands for the app
  // directory.
  RunResult run(std::vector<std::string> args) const {
    for (std::string& a : args) {
      if (a.rfind("$A", 0) == 0) a = mDir.path() + a.substr(2);
    }
    return runMivo(args);
  }

  // `mivo package -M <manifest> [-S res] [-A assets] -F <out> <extra...>`,
  // with -S and -A only for directories that exist.
  RunResult package(const std::vector<std::string>& extra, const std::string& out = "out.vix",
                    bool withManifest = true) const {
    std::vector<std::string> args = {"package"};
    if (withManifest) args.insert(args.end(), {"-M", path("QuorvexManifest.xml")});
    if (std::filesystem::is_directory(path("res"))) args.insert(args.end(), {"-S", path("res")});
    if (std::filesystem::is_directory(path("assets"))) {
      args.insert(args.end(), {"-A", path("assets")});
    }
    if (!out.empty()) args.insert(args.end(), {"-F", path(out)});
    args.insert(args.end(), extra.begin(), extra.end());
    return runMivo(args);
  }

  // Replaces the app directory in `text` by "$A".
  std::string relative(std::string text) const {
    const std::string& from = mDir.path();
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, from.size(), "$A");
    }
    return text;
  }

 private:
  TempDir mDir;
};

// Runs `command` through the shell; standard output and error together.
inline RunResult shell(const std::string& command) {
  RunResult result;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return result;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) result.out.append(buf, n);
  const int status = pclose(p);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// "name method size" per entry in archive order, read by Python's zipfile,
// which also checks every CRC; `unzip -t` must find the archive sound too.
inline std::string zipEntries(const std::string& zip) {
  const RunResult t = shell("unzip -t '" + zip + "'");
  if (t.status != 0 || t.out.find("No errors detected") == std::string::npos) {
    return "unzip -t failed: " + t.out;
  }
  const RunResult s = shell(
      "python3 -c \"import sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist(): z.read(i); print(i.filename, i.compress_type, i.file_size)\" '" +
      zip + "'");
  return s.status == 0 ? s.out : "python failed: " + s.out;
}

// The entry names of a package, in archive order.
inline std::string zipNames(const std::string& zip) {
  const RunResult s = shell(
      "python3 -c \"import sys,zipfile\n"
      "print(' '.join(zipfile.ZipFile(sys.argv[1]).namelist()))\" '" +
      zip + "'");
  return s.status == 0 ? s.out : "python failed: " + s.out;
}

// Skips the test when the build made no framework package.
#define REQUIRE_FRAMEWORK()                                                            \
  do {                                                                                 \
    if (mivo_test::frameworkPackage().empty()) GTEST_SKIP() << "no framework package"; \
  } while (0)

}  // namespace mivo_test
