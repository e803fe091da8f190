// The stream logger of the base helpers and the read-only ZIP reader:
//
//   LOG(WARNING) << "entry " << name << " is truncated";
//   PLOG(ERROR) << "open " << path;           // appends ": " and strerror(errno)
//   CHECK(offset <= size) << "bad offset";    // aborts with "Check failed: ..."
//   CHECK_EQ(count, expected);
//
// Each statement writes one line to standard error when it ends:
//   "<tag> <severity letter> <MM-DD hh:mm:ss> <pid> <tid> <file>:<line>] <message>"
// Messages below the minimum severity (INFO unless changed) are not built at
// all; FATAL messages are always written and then abort the process.
#pragma once

#include <cerrno>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

namespace quorvex::base {

enum LogSeverity {
  VERBOSE = 0,
  DEBUG = 1,
  INFO = 2,
  WARNING = 3,
  ERROR = 4,
  FATAL_WITHOUT_ABORT = 5,
  FATAL = 6,
};

// The letter a severity prints as ("VDIWEFF").
char SeverityLetter(LogSeverity severity);

LogSeverity GetMinimumLogSeverity();
// Returns the previous minimum.
LogSeverity SetMinimumLogSeverity(LogSeverity severity);
bool ShouldLog(LogSeverity severity);

// The tag used when a statement gives none; the program's name by default.
void SetDefaultTag(const std::string& tag);

// Formats one line exactly as the logger writes it (without writing it).
std::string FormatLogLine(const char* tag, LogSeverity severity, const char* file,
                          unsigned int line, const std::string& message);

// Collects one statement's message; the destructor writes it.
class LogMessage {
 public:
  // `error` is the errno value to append (PLOG), or -1 for none.
  LogMessage(const char* file, unsigned int line, LogSeverity severity, const char* tag, int error);
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  std::ostream& stream() { return mBuffer; }

 private:
  const char* mFile;
  unsigned int mLine;
  LogSeverity mSeverity;
  const char* mTag;
  int mError;
  std::ostringstream mBuffer;
};

// Turns "stream << ..." into a void expression so that the logging macros
// can sit in the branches of a conditional. '&' binds looser than '<<'.
struct LogMessageVoidify {
  void operator&(std::ostream&) {}
};

// Evaluates both sides of a CHECK_op once and keeps copies of the values.
template <typename L, typename R>
struct EagerEvaluator {
  L lhs;
  R rhs;
};
template <typename L, typename R>
EagerEvaluator<std::decay_t<L>, std::decay_t<R>> MakeEagerEvaluator(L&& lhs, R&& rhs) {
  return {std::forward<L>(lhs), std::forward<R>(rhs)};
}

}  // namespace quorvex::base

#define QUORVEX_LOG_STREAM_(severity, error)                                                 \
  ::quorvex::base::LogMessage(__FILE__, __LINE__, ::quorvex::base::severity, nullptr, error) \
      .stream()

#define LOG(severity)                                    \
  !::quorvex::base::ShouldLog(::quorvex::base::severity) \
      ? (void)0                                          \
      : ::quorvex::base::LogMessageVoidify() & QUORVEX_LOG_STREAM_(severity, -1)

#define PLOG(severity)                                   \
  !::quorvex::base::ShouldLog(::quorvex::base::severity) \
      ? (void)0                                          \
      : ::quorvex::base::LogMessageVoidify() & QUORVEX_LOG_STREAM_(severity, errno)

#define CHECK(condition)                                                      \
  __builtin_expect(!!(condition), 1)                                          \
      ? (void)0                                                               \
      : ::quorvex::base::LogMessageVoidify() & QUORVEX_LOG_STREAM_(FATAL, -1) \
                                                   << "Check failed: " #condition " "

// The failure message shows both values: "Check failed: a == b (a=1, b=2) ".
// The loop body runs at most once: the FATAL message aborts when it ends.
#define QUORVEX_CHECK_OP_(a, b, op)                                                               \
  for (auto _values = ::quorvex::base::MakeEagerEvaluator(a, b); !(_values.lhs op _values.rhs);)  \
  QUORVEX_LOG_STREAM_(FATAL, -1) << "Check failed: " #a " " #op " " #b " (" #a "=" << _values.lhs \
                                 << ", " #b "=" << _values.rhs << ") "

#define CHECK_EQ(a, b) QUORVEX_CHECK_OP_(a, b, ==)
#define CHECK_NE(a, b) QUORVEX_CHECK_OP_(a, b, !=)
#define CHECK_LE(a, b) QUORVEX_CHECK_OP_(a, b, <=)
#define CHECK_LT(a, b) QUORVEX_CHECK_OP_(a, b, <)
#define CHECK_GE(a, b) QUORVEX_CHECK_OP_(a, b, >=)
#define CHECK_GT(a, b) QUORVEX_CHECK_OP_(a, b, >)

#ifdef NDEBUG
#define DCHECK(condition) \
  while (false) CHECK(condition)
#define DCHECK_EQ(a, b) \
  while (false) CHECK_EQ(a, b)
#define DCHECK_LE(a, b) \
  while (false) CHECK_LE(a, b)
#define DCHECK_LT(a, b) \
  while (false) CHECK_LT(a, b)
#else
#define DCHECK(condition) CHECK(condition)
#define DCHECK_EQ(a, b) CHECK_EQ(a, b)
#define DCHECK_LE(a, b) CHECK_LE(a, b)
#define DCHECK_LT(a, b) CHECK_LT(a, b)
#endif
