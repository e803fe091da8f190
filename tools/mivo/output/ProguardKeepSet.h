// The rules of a keep-rules file for the code shrinker, each with the places
// that asked for it:
//
//   # view res/layout/main.xml #generated:7
//   -keep class com.example.MyView { <init>(...); }
//
// Class rules keep the constructors of classes the platform creates by
// name (components, views, fragments); method rules keep click handlers
// named in layouts. Rules, and the places of each rule, are kept in byte
// order, so the same inputs always give the same file.
#pragma once

#include "utils/Errors.h"
#include "utils/KeyedVector.h"
#include "utils/SortedVector.h"
#include "utils/String8.h"

class ProguardKeepSet {
 public:
  // Adds `where` to the places of `rule` (an equal place is kept once).
  void add(const quorvex::String8& rule, const quorvex::String8& where);

  quorvex::KeyedVector<quorvex::String8, quorvex::SortedVector<quorvex::String8>> rules;
};

// Keeps the constructors of `className`. With a package, a name that starts
// with '.' or has no '.' at all is taken relative to it. A name that is not
// a qualified identifier (segments of ASCII letters, digits, '_' and '$'
// joined by '.') gets no rule, only a warning at `srcName`:`line`: a value
// from a manifest or resource file must never become a directive of its own.
void addProguardKeepRule(ProguardKeepSet* keep, const quorvex::String8& className, const char* pkg,
                         const quorvex::String8& srcName, int line);
// Keeps every method named `methodName` (a plain identifier; anything else
// gets a warning instead).
void addProguardKeepMethodRule(ProguardKeepSet* keep, const quorvex::String8& methodName,
                               const char* pkg, const quorvex::String8& srcName, int line);

// Writes the rules to `filename`; `status` when that worked, UNKNOWN_ERROR
// (with a message) when not.
quorvex::status_t writeProguardSpec(const char* filename, const ProguardKeepSet& keep,
                                    quorvex::status_t status);
