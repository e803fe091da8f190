// Locale facts from the Unicode CLDR data: the script a language is most
// likely written in, the parent of a regional locale (en-AU falls back to
// en-001 before en), and which locale represents its language. Configurations
// use them to match a device locale and to choose between regional variants.
//
// Languages and regions are the packed two-byte codes of ResTable_config;
// scripts are four bytes, not NUL-terminated.
#pragma once

#include <cstdint>

namespace quorvex {

// Writes the likely script of `language` (with `region`, if one is given)
// into `out`, or four zero bytes when it is not known or there is no language.
void localeDataComputeScript(char out[4], const char* language, const char* region);

// Which of two regions better serves a request for the given language,
// script and region: positive when the left one does, negative when the right
// one does, 0 when the regions are the same.
int localeDataCompareRegions(const char* leftRegion, const char* rightRegion,
                             const char* requestedLanguage, const char* requestedScript,
                             const char* requestedRegion);

// True when English of `region` falls back to American English (en) before
// international English (en-001).
bool localeDataIsCloseToUsEnglish(const char* region);

}  // namespace quorvex
