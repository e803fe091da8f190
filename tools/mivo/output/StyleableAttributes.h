// The attributes of one declared styleable, as both the R class and R.txt
// write them: each attribute's resource identifier (its own value, or found
// by name among the included resources, which after a build hold the
// application's own table too), whether it is public, and its index, the
// position of its identifier in the ascending list of distinct identifiers
// that forms the styleable's array.
#pragma once

#include <cstdint>
#include <vector>

#include "input/MivoSymbols.h"
#include "utils/String16.h"
#include "utils/String8.h"

class MivoAssets;

struct StyleableAttribute {
  const MivoSymbolEntry* entry;
  uint32_t id;        // 0 when it could not be found
  bool isPublic;      // listed in a class that leaves out private symbols
  bool linkIsPublic;  // the included resources declare it public
  size_t index;       // its position in StyleableAttributes::ids()

  // Whether a class with or without the private symbols lists it.
  bool listed(bool includePrivate) const { return includePrivate || isPublic; }
};

class StyleableAttributes {
 public:
  // Collects the attributes of `styleable` (named `flatName` in messages).
  // An attribute that cannot be found is reported on standard error and
  // makes ok() false; it still gets identifier 0 and an index.
  StyleableAttributes(const MivoAssets& assets, const quorvex::String8& flatName,
                      const MivoSymbols& styleable);

  bool ok() const { return mOk; }
  // The distinct identifiers, ascending as unsigned values.
  const std::vector<uint32_t>& ids() const { return mIds; }
  // Every attribute, in name order.
  const std::vector<StyleableAttribute>& attributes() const { return mAttributes; }

 private:
  bool mOk = true;
  std::vector<uint32_t> mIds;
  std::vector<StyleableAttribute> mAttributes;
};

// The comment (and, when asked, the type comment) of the attribute `name` in
// the tree's R attr symbols; empty when it has none.
quorvex::String16 getAttributeComment(const MivoAssets& assets, const quorvex::String8& name,
                                      quorvex::String16* outTypeComment = nullptr);
