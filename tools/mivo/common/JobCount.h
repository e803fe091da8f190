// How many threads the package command's parallel steps (image crunching,
// XML compilation, deflating the package's entries) use: the value of the
// environment variable MIVO_JOBS, a decimal number from 1 to 1024 (1 runs
// everything on the main thread, in the serial order), or the number of
// cores when it is not set. The output is the same for every value.
#pragma once

#include <cstddef>

#include "utils/Errors.h"

// Parses a MIVO_JOBS value. BAD_VALUE, with `*reason` saying what is wrong
// ("is not ..."), when it is not a whole number from 1 to 1024.
quorvex::status_t parseJobCount(const char* text, size_t* jobs, const char** reason);

// For the package command: prints "ERROR: MIVO_JOBS '<value>' <reason>" to
// standard error and returns false when the variable is set to an invalid
// value.
bool checkJobCount();

// The thread count to use: MIVO_JOBS, or the number of cores (at least 1)
// when it is unset or invalid (checkJobCount() reports that).
size_t jobCount();
