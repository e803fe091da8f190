// Product variants of a resource: an element of a values file may carry a
// "product" (tablet, phone, ...) and the -product option lists the products
// being built. Without the option only the "default" variant is taken, so
// that the R class does not depend on which products exist; with it, a
// listed product is taken, and "default" only when no variant came first.
#pragma once

#include "utils/String16.h"

// Whether `product` is one of the items of the comma-separated `list`.
bool isInProductList(const quorvex::String16& product, const quorvex::String16& list);

enum class ProductChoice {
  kTake,              // add the variant
  kSkip,              // leave it out
  kSkipUnlessDefault  // leave it out; an error unless a default variant exists
};

// What to do with a variant of `product` (empty: the element has none) under
// the option `productOption` (null or empty when not given).
// `hasVariantInConfig` says whether the table already holds the resource in
// the element's configuration.
ProductChoice chooseProduct(const quorvex::String16& product, const char* productOption,
                            bool hasVariantInConfig);
