// Which input files and directories are left out of a build: version-control
// folders, editor backups, system files and the like, by a list of patterns
// separated by ':' (--ignore-assets, else the QUORVEX_MIVO_IGNORE
// environment variable, else a default list).
//
// A pattern "!x" matches silently; "<dir>x" and "<file>x" apply only to
// directories or regular files; "*suffix", "prefix*" and whole names match
// regardless of ASCII case. The first matching pattern decides, and unless
// it is silent a "(skipping ...)" line names it on standard error.
#pragma once

// True when `name`, an entry of the directory `dir`, is to be ignored.
bool isHidden(const char* dir, const char* name);
