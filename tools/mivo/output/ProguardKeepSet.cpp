/*
 * Collects keep rules and writes them as a text file. The two addProguard functions check a name,
 * build the rule text and pass it with its source place to ProguardKeepSet::add, which merges
 * equal rules. writeProguardSpec then prints each rule below its places.
 */
#include "output/ProguardKeepSet.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/SourcePos.h"
#include "input/AsciiText.h"
#include "output/TextFile.h"
#include "quorvexfw/ResTable.h"

using namespace quorvex;

namespace {

// An empty name is refused before name[0] is read. That also lets isQualifiedIdentifier reject
// "a..b" and "a.", whose second segment is empty.
bool isIdentifier(std::string_view name) {
  if (name.empty() || mivo_ascii::isDigit(name[0])) return false;
  for (char c : name) {
    if (!mivo_ascii::isAlpha(c) && !mivo_ascii::isDigit(c) && c != '_' && c != '$') return false;
  }
  return true;
}

bool isQualifiedIdentifier(std::string_view name) {
  for (;;) {
    const size_t dot = name.find('.');
    // Without a dot, substr(0, npos) is the whole remaining name, so the last segment is checked
    // before the loop returns.
    if (!isIdentifier(name.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    name.remove_prefix(dot + 1);
  }
}

void warnInvalid(const char* what, const String8& value, const String8& srcName, int line) {
  SourcePos(srcName, line)
      .warning("no keep-rule for \"%s\": not a valid %s name",
               ResTable::normalizeForOutput(value.string()).string(), what);
}

}  // namespace

void ProguardKeepSet::add(const String8& rule, const String8& where) {
  const ssize_t i = rules.indexOfKey(rule);
  if (i >= 0) {
    rules.editValueAt(static_cast<size_t>(i)).add(where);
    return;
  }
  SortedVector<String8> places;
  places.add(where);
  rules.add(rule, places);
}

void addProguardKeepRule(ProguardKeepSet* keep, const String8& className, const char* pkg,
                         const String8& srcName, int line) {
  String8 name(className);
  if (pkg != nullptr) {
    // With package "com.example", both ".Main" and "Main" become "com.example.Main", while
    // "a.Main" stays as it is. An empty name becomes "com.example." and fails the check below.
    if (className.string()[0] == '.') {
      name = String8(pkg) + className;
    } else if (className.find(".") < 0) {
      name = String8(pkg) + "." + className;
    }
  }
  if (!isQualifiedIdentifier(name.view())) {
    warnInvalid("class", name, srcName, line);
    return;
  }
  keep->add(String8("-keep class ") + name + " { <init>(...); }",
            String8::format("view %s:%d", srcName.string(), line));
}

void addProguardKeepMethodRule(ProguardKeepSet* keep, const String8& methodName, const char*,
                               const String8& srcName, int line) {
  if (!isIdentifier(methodName.view())) {
    warnInvalid("method", methodName, srcName, line);
    return;
  }
  // The rule names no particular class: "*" stands for any class, "***" for any return type and
  // "(...)" for any arguments.
  keep->add(String8("-keepclassmembers class * { *** ") + methodName + "(...); }",
            String8::format("onClick %s:%d", srcName.string(), line));
}

status_t writeProguardSpec(const char* filename, const ProguardKeepSet& keep, status_t status) {
  TextFile file(filename, "w");
  if (file.get() == nullptr) {
    fprintf(stderr, "ERROR: Unable to open class file %s: %s\n", filename, strerror(errno));
    return UNKNOWN_ERROR;
  }
  for (size_t i = 0; i < keep.rules.size(); i++) {
    const SortedVector<String8>& places = keep.rules.valueAt(i);
    for (size_t p = 0; p < places.size(); p++) fprintf(file.get(), "# %s\n", places[p].string());
    fprintf(file.get(), "%s\n\n", keep.rules.keyAt(i).string());
  }
  // Buffered output can still fail at the end, so success is known only after finish.
  if (!file.finish()) {
    fprintf(stderr, "ERROR: Unable to write class file %s: %s\n", filename, strerror(errno));
    return UNKNOWN_ERROR;
  }
  // Passes the caller's own status on, so an earlier error is not hidden by a successful write.
  return status;
}
