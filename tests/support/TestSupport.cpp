/*
 * Runs the mivo binary as a child process for end-to-end tests and handles their files. runMivo
 * prepares arguments and environment, forks, and lets pump exchange data with the child until both
 * outputs close; only then does it collect the exit status. The directory and file helpers work
 * independently of it.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace mivo_test {

std::string mivoBinary() {
  const char* bin = getenv("MIVO_BINARY");
  // Having no slash, the bare name makes runMivo search PATH.
  if (bin == nullptr || *bin == '\0') return "mivo";
  // Tests change directory; a relative path must keep naming the same binary.
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(bin, ec);
  return ec ? std::string(bin) : abs.string();
}

std::string frameworkPackage() {
  const char* path = getenv("MIVO_FRAMEWORK");
  if (path == nullptr || *path == '\0') return std::string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::string();
  return std::filesystem::absolute(path, ec).string();
}

namespace {

// Pumps `input` into `inFd` while draining `outFd` and `errFd`, so that a
// child that prints a lot never blocks on a full pipe.
void pump(int inFd, int outFd, int errFd, const std::string& input, RunResult& result) {
  size_t written = 0;
  // Closing at once gives a child that reads standard input its end of file.
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  }
  // Runs until both outputs have ended, even if input is left over; -1 marks a closed descriptor.
  while (outFd >= 0 || errFd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      // Any event counts, POLLHUP included: once the writers are gone, read returns the remaining
      // data and then 0, which closes the descriptor below.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        ssize_t w = write(inFd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // A failed write, as when the child has closed its input, drops the rest without an error.
        if (w < 0 || written == input.size()) {
          close(inFd);
          inFd = -1;
        }
        continue;
      }
      char buf[65536];
      ssize_t r = read(fds[i].fd, buf, sizeof buf);
      std::string& sink = fds[i].fd == outFd ? result.out : result.err;
      if (r > 0) {
        sink.append(buf, static_cast<size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        if (fds[i].fd == outFd) {
          close(outFd);
          outFd = -1;
        } else {
          close(errFd);
          errFd = -1;
        }
      }
    }
  }
  if (inFd >= 0) close(inFd);
}

}  // namespace

RunResult runMivo(const std::vector<std::string>& args, const std::string& input,
                  const std::vector<std::string>& env) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  // Otherwise writing to a child that has already exited would kill the test process instead of
  // failing the write.
  signal(SIGPIPE, SIG_IGN);

  std::string bin = mivoBinary();
  std::vector<std::string> argStore{bin};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Variables named in `env` replace the inherited ones (the first of two
  // equal names would win); a name without '=' only removes the variable.
  // SOURCE_DATE_EPOCH changes every archive mivo writes, so a test gets it
  // only by asking for it.
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  // With env {"TZ=UTC", "HOME"} the inherited TZ and HOME are skipped and only TZ=UTC is added.
  std::vector<std::string> dropped{"SOURCE_DATE_EPOCH"};
  for (const std::string& e : env) dropped.push_back(nameOf(e));
  std::vector<std::string> envStore;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::find(dropped.begin(), dropped.end(), nameOf(*e)) == dropped.end()) {
      envStore.emplace_back(*e);
    }
  }
  for (const std::string& e : env) {
    if (e.find('=') != std::string::npos) envStore.push_back(e);
  }
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // A child that kept in[1] would hold its own standard input open and never reach its end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (bin.find('/') != std::string::npos) {
      execve(bin.c_str(), argv.data(), envp.data());
    } else {
      execvpe(bin.c_str(), argv.data(), envp.data());
    }
    // Reached only when exec fails, so the caller sees status 127. _exit does not flush the output
    // buffers copied from the parent.
    _exit(127);
  }
  // The parent's copies of the write ends must be closed before pump, or the outputs would never
  // end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  RunResult result;
  pump(in[1], out[0], err[0], input, result);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by SIGKILL (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  std::string templ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/mivo-test-XXXXXX";
  // mkdtemp writes the chosen name over the Xs in templ, so mPath is set afterwards.
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  mPath = templ;
}

// Taking an error code keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(mPath, ec);
}

std::string TempDir::file(const std::string& name) const { return mPath + "/" + name; }

// A file that cannot be opened gives an empty string, just like an empty file.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Creates missing parent directories and replaces an existing file. A failed open also ends in the
// throw, because the stream stays failed.
void writeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace mivo_test
