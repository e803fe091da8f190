// Helpers for end-to-end tests: run the real mivo binary and capture what it
// prints, and give each test a fresh temporary directory.
#pragma once

#include <string>
#include <vector>

namespace mivo_test {

struct RunResult {
  int status = -1;     // exit status, or 128 + signal number when killed
  std::string out;     // standard output
  std::string err;     // standard error
};

// Path of the mivo binary under test (from the MIVO_BINARY environment
// variable that ctest sets; falls back to "mivo" on PATH).
std::string mivoBinary();

// Path of the framework package the build made (from the MIVO_FRAMEWORK
// environment variable that ctest sets); empty when there is none.
std::string frameworkPackage();

// Runs mivo with the given arguments (not including the program name),
// feeding `input` on standard input. "NAME=value" entries of `env` set
// variables in the child's environment, replacing inherited ones; a "NAME"
// entry removes one. SOURCE_DATE_EPOCH is never inherited.
RunResult runMivo(const std::vector<std::string>& args, const std::string& input = "",
                  const std::vector<std::string>& env = {});

// A directory under $TMPDIR (or /tmp) that is removed with everything in it
// when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return mPath; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string mPath;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace mivo_test
