#include "quorvexfw/LocaleData.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace quorvex {

namespace {

struct LikelyScript {
  uint32_t key;
  uint8_t script;  // index into SCRIPT_CODES
};

struct LocaleParent {
  uint32_t locale;
  uint32_t parent;
};

#include "LocaleDataTables.inc"

struct ScriptParents {
  char script[4];
  const LocaleParent* table;
  size_t count;
};

const ScriptParents SCRIPT_PARENTS[] = {
    {{'A', 'r', 'a', 'b'}, ARAB_PARENTS, ARAB_PARENTS_COUNT},
    {{'H', 'a', 'n', 't'}, HANT_PARENTS, HANT_PARENTS_COUNT},
    {{'L', 'a', 't', 'n'}, LATN_PARENTS, LATN_PARENTS_COUNT},
};

constexpr uint32_t PACKED_ROOT = 0;  // the parent of every language
constexpr uint32_t EN = 0x656E0000;
constexpr uint32_t EN_001 = 0x656E8400;
constexpr uint32_t ES_US = 0x65735553;
constexpr uint32_t ES_MX = 0x65734D58;
constexpr uint32_t ES_419 = 0x6573A424;

// No parent chain in the data is longer than a handful of steps; the bound
// only keeps a bad table from looping.
constexpr size_t MAX_ANCESTORS = 16;

uint32_t packLocale(const char* language, const char* region) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(language[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(language[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(region[0])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(region[1]));
}

uint32_t dropRegion(uint32_t packedLocale) { return packedLocale & 0xFFFF0000; }
bool hasRegion(uint32_t packedLocale) { return (packedLocale & 0x0000FFFF) != 0; }

const LikelyScript* findLikelyScript(uint32_t key) {
  const LikelyScript* begin = std::begin(LIKELY_SCRIPTS);
  const LikelyScript* end = std::end(LIKELY_SCRIPTS);
  const LikelyScript* it = std::lower_bound(
      begin, end, key, [](const LikelyScript& e, uint32_t k) { return e.key < k; });
  return (it != end && it->key == key) ? it : nullptr;
}

uint32_t findParent(uint32_t packedLocale, const char* script) {
  if (!hasRegion(packedLocale)) return PACKED_ROOT;
  for (const ScriptParents& parents : SCRIPT_PARENTS) {
    if (memcmp(script, parents.script, 4) != 0) continue;
    const LocaleParent* begin = parents.table;
    const LocaleParent* end = parents.table + parents.count;
    const LocaleParent* it = std::lower_bound(
        begin, end, packedLocale, [](const LocaleParent& e, uint32_t k) { return e.locale < k; });
    if (it != end && it->locale == packedLocale) return it->parent;
    break;
  }
  return dropRegion(packedLocale);
}

// Lists `packedLocale` and its ancestors (up to, not including, the root)
// into `out` (when given) and returns how many there are. The walk stops at
// the first member of `stopList`; *stopListIndex receives its index there,
// or -1 when the root was reached.
size_t findAncestors(uint32_t* out, ptrdiff_t* stopListIndex, uint32_t packedLocale,
                     const char* script, const uint32_t* stopList, size_t stopListLength) {
  uint32_t ancestor = packedLocale;
  size_t count = 0;
  do {
    if (out != nullptr) out[count] = ancestor;
    count++;
    for (size_t i = 0; i < stopListLength; i++) {
      if (stopList[i] == ancestor) {
        *stopListIndex = static_cast<ptrdiff_t>(i);
        return count;
      }
    }
    ancestor = findParent(ancestor, script);
  } while (ancestor != PACKED_ROOT && count < MAX_ANCESTORS);
  *stopListIndex = -1;
  return count;
}

// Steps from `supported` up to the nearest of the request's ancestors, plus
// that ancestor's distance from the request.
ptrdiff_t findDistance(uint32_t supported, const char* script, const uint32_t* requestAncestors,
                       size_t requestAncestorsCount) {
  ptrdiff_t requestAncestorsIndex;
  size_t supportedAncestorCount = findAncestors(nullptr, &requestAncestorsIndex, supported, script,
                                                requestAncestors, requestAncestorsCount);
  // The number of steps from `supported` to the shared ancestor is one less
  // than the number of ancestors listed.
  return static_cast<ptrdiff_t>(supportedAncestorCount) + requestAncestorsIndex - 1;
}

bool isRepresentative(uint32_t languageAndRegion, const char* script) {
  uint64_t key = (static_cast<uint64_t>(languageAndRegion) << 32) |
                 (static_cast<uint64_t>(static_cast<uint8_t>(script[0])) << 24) |
                 (static_cast<uint64_t>(static_cast<uint8_t>(script[1])) << 16) |
                 (static_cast<uint64_t>(static_cast<uint8_t>(script[2])) << 8) |
                 static_cast<uint64_t>(static_cast<uint8_t>(script[3]));
  return std::binary_search(std::begin(REPRESENTATIVE_LOCALES), std::end(REPRESENTATIVE_LOCALES),
                            key);
}

}  // namespace

void localeDataComputeScript(char out[4], const char* language, const char* region) {
  memset(out, 0, 4);
  if (language[0] == '\0') return;
  uint32_t key = packLocale(language, region);
  const LikelyScript* found = findLikelyScript(key);
  if (found == nullptr && hasRegion(key)) found = findLikelyScript(dropRegion(key));
  if (found != nullptr) memcpy(out, SCRIPT_CODES[found->script], 4);
}

int localeDataCompareRegions(const char* leftRegion, const char* rightRegion,
                             const char* requestedLanguage, const char* requestedScript,
                             const char* requestedRegion) {
  if (leftRegion[0] == rightRegion[0] && leftRegion[1] == rightRegion[1]) return 0;
  uint32_t left = packLocale(requestedLanguage, leftRegion);
  uint32_t right = packLocale(requestedLanguage, rightRegion);
  const uint32_t request = packLocale(requestedLanguage, requestedRegion);

  // Spanish of the United States and of Mexico is served by Latin-American
  // Spanish as well as by its own region, so it competes as es-419.
  const bool leftIsAmericas = left == ES_US || left == ES_MX;
  const bool rightIsAmericas = right == ES_US || right == ES_MX;
  if (leftIsAmericas && !rightIsAmericas && right != ES_419) {
    left = ES_419;
  } else if (rightIsAmericas && !leftIsAmericas && left != ES_419) {
    right = ES_419;
  }

  uint32_t requestAncestors[MAX_ANCESTORS];
  ptrdiff_t leftRightIndex;
  // Walk the request's ancestors, stopping at left or right.
  const uint32_t leftRight[2] = {left, right};
  size_t ancestorCount =
      findAncestors(requestAncestors, &leftRightIndex, request, requestedScript, leftRight, 2);
  if (leftRightIndex == 0) return 1;   // left is an ancestor of the request
  if (leftRightIndex == 1) return -1;  // right is

  // Neither is an ancestor: the one nearer in the tree wins.
  const ptrdiff_t leftDistance =
      findDistance(left, requestedScript, requestAncestors, ancestorCount);
  const ptrdiff_t rightDistance =
      findDistance(right, requestedScript, requestAncestors, ancestorCount);
  if (leftDistance != rightDistance) return static_cast<int>(rightDistance - leftDistance);

  // Then the locale representative of the language.
  const bool leftIsRepresentative = isRepresentative(left, requestedScript);
  const bool rightIsRepresentative = isRepresentative(right, requestedScript);
  if (leftIsRepresentative != rightIsRepresentative) return leftIsRepresentative ? 1 : -1;

  // Finally a fixed order, so the choice is stable: the lower region code.
  const int64_t difference = static_cast<int64_t>(right) - static_cast<int64_t>(left);
  return difference > 0 ? 1 : (difference < 0 ? -1 : 0);
}

bool localeDataIsCloseToUsEnglish(const char* region) {
  static const char kEnglish[2] = {'e', 'n'};
  static const char kLatin[4] = {'L', 'a', 't', 'n'};
  const uint32_t stopList[2] = {EN, EN_001};
  ptrdiff_t stopIndex;
  findAncestors(nullptr, &stopIndex, packLocale(kEnglish, region), kLatin, stopList, 2);
  return stopIndex == 0;
}

}  // namespace quorvex
