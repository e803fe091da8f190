// The time stamp of the entries the archive editor writes. Packages must not
// depend on when or where they were built, so every new entry carries one
// fixed time: the value of SOURCE_DATE_EPOCH when the environment sets it
// (the reproducible-builds convention: seconds since 1970-01-01 00:00 UTC),
// else time value 0. ZIP times have a two-second resolution and start in
// 1980: an odd second is rounded down (an entry is never stamped later than
// asked), an earlier time becomes 1980-01-01 00:00, and a time after
// 2107-12-31 23:59:59, the last a ZIP entry can carry, is refused.
#pragma once

#include <ctime>

#include "utils/Errors.h"

// Parses a SOURCE_DATE_EPOCH value: decimal digits only. On success stores
// the time to stamp entries with; otherwise BAD_VALUE and `*reason` says
// what is wrong ("is not ...").
quorvex::status_t parseSourceDateEpoch(const char* text, time_t* when, const char** reason);

// The time to stamp new entries with, from the environment. BAD_VALUE when
// SOURCE_DATE_EPOCH is set to an invalid value.
quorvex::status_t entryTimeFromEnvironment(time_t* when);

// For the commands that write archives: prints "ERROR: SOURCE_DATE_EPOCH
// '<value>' <reason>" to standard error and returns false when the variable
// is set to an invalid value.
bool checkSourceDateEpoch();
