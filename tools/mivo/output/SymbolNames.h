// How the names of the symbol tables become identifiers and attribute links
// in the generated sources. Styleable and style names carry '.' and
// attribute names inside a styleable may carry a package ("quorvex:textColor");
// both become '_' in an identifier, while a link names the package the
// attribute belongs to.
#pragma once

#include "utils/String8.h"

class MivoAssets;

// The name with every '.' and ':' turned into '_'.
quorvex::String8 flattenSymbol(const quorvex::String8& name);

// The package an attribute link names: the text before the first ':', or,
// for a name without one, the tree's package for a public symbol and the
// private symbols package (when there is one) for a private one.
quorvex::String8 symbolPackage(const MivoAssets& assets, const quorvex::String8& name,
                               bool isPublic);
// The name without its package: the text after the first ':'.
quorvex::String8 symbolBareName(const quorvex::String8& name);

// The indentation of a nesting level: four spaces per level.
const char* indentText(int level);
