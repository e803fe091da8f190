/*
 * Decides whether a product variant of a resource is added to the table, matching its product
 * against the comma-separated option with exact, untrimmed comparison.
 */
#include "compile/values/ProductSelection.h"

#include <string_view>

using quorvex::String16;

bool isInProductList(const String16& product, const String16& list) {
  const std::u16string_view needle(product.string(), product.size());
  std::u16string_view rest(list.string(), list.size());
  // Without this check an empty product would match the one empty item of an empty list.
  if (rest.empty()) return false;
  while (true) {
    const size_t comma = rest.find(u',');
    // For the last item `comma` is npos, so substr takes all that is left.
    if (rest.substr(0, comma) == needle) return true;
    if (comma == std::u16string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

ProductChoice chooseProduct(const String16& product, const char* productOption,
                            bool hasVariantInConfig) {
  if (product.isEmpty()) return ProductChoice::kTake;
  const bool isDefault = product == u"default";
  if (productOption == nullptr || productOption[0] == '\0') {
    return isDefault ? ProductChoice::kTake : ProductChoice::kSkipUnlessDefault;
  }
  if (isInProductList(product, String16(productOption))) return ProductChoice::kTake;
  if (isDefault && !hasVariantInConfig) return ProductChoice::kTake;
  return ProductChoice::kSkip;
}
