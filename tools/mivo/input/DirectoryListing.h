// The names in a host directory, sorted by byte value, so that the input
// tree, the verbose listing, the path lists of dependency files and so the
// packages never depend on the order in which a file system lists entries.
#pragma once

#include "utils/String8.h"
#include "utils/Vector.h"

// Fills `names` with every entry of `dir` except "." and ".."; 0 on success,
// else the errno of the failure (nothing printed).
int listDirectorySorted(const quorvex::String8& dir, quorvex::Vector<quorvex::String8>* names);
