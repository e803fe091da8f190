// Parses outside text as an attribute value against a small platform table
// whose attributes have enums, flags, bounds and a localization hint: the
// first byte picks the options, the second the attribute, the rest (UTF-8)
// is the text. It is parsed with and without the accessor of the package
// being built, and through the number and string helpers on their own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AttributeTableFixture.h"
#include "FuzzSeeds.h"
#include "ResTableTestAccessor.h"
#include "quorvexfw/ResTable.h"
#include "utils/String16.h"

using namespace quorvex;

namespace {

// Attributes of the platform table, of the accessor, one the table lacks,
// an internal bag key, and none.
const uint32_t kAttributes[] = {0x01010000, 0x01010001, 0x01010002, 0x01010003, 0x01010004,
                                0x01010005, 0x01010077, 0x02010000, 0x7f010000, 0x7f010001,
                                0x7f010002, 0x7f010003, 0x01000004, 0};
const uint32_t kTypes[] = {ResTable_map::TYPE_ANY,      ResTable_map::TYPE_STRING,
                           ResTable_map::TYPE_INTEGER,  ResTable_map::TYPE_DIMENSION,
                           ResTable_map::TYPE_FRACTION, ResTable_map::TYPE_COLOR,
                           ResTable_map::TYPE_ENUM,     ResTable_map::TYPE_FLAGS};

const ResTable& table() {
  static const std::string* bytes =
      new std::string(mivo_test::makeTable(mivo_test::attributeTableSpec()));
  static ResTable* res = [] {
    auto* t = new ResTable();
    t->add(bytes->data(), bytes->size(), 1);
    return t;
  }();
  return *res;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mivo_test::writeFuzzSeedsIfAsked();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t options = data[0];
  const uint32_t attrID = kAttributes[data[1] % std::size(kAttributes)];
  const String16 text(reinterpret_cast<const char*>(data + 2), size - 2);
  // An exact-size copy, so that reading past the text is caught.
  const std::u16string units(text.string(), text.size());

  const bool preserveSpaces = options & 0x01;
  const bool coerce = options & 0x02;
  const bool enforcePrivate = options & 0x04;
  const uint32_t attrType = kTypes[(options >> 3) % std::size(kTypes)];
  const String16 defType(u"string");
  const String16 defPackage(u"com.example.app");

  TestAccessor accessor;
  accessor.setLocalization(options & 0x80);
  Res_value value;
  String16 out;
  table().stringToValue(&value, &out, units.data(), units.size(), preserveSpaces, coerce, attrID,
                        (options & 0x40) ? &defType : nullptr, &defPackage, &accessor, nullptr,
                        attrType, enforcePrivate);
  table().stringToValue(&value, nullptr, units.data(), units.size(), preserveSpaces, coerce, attrID,
                        nullptr, nullptr, nullptr, nullptr, attrType, enforcePrivate);

  ResTable::stringToInt(units.data(), units.size(), &value);
  ResTable::stringToFloat(units.data(), units.size(), &value);
  const char* error = nullptr;
  ResTable::collectString(&out, units.data(), units.size(), preserveSpaces, &error, true);
  return 0;
}
