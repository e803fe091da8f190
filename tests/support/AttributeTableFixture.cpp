/*
 * Describes two small packages as a TableSpec for the table builder to encode. Each attribute
 * becomes a bag whose first item holds its format, followed by bounds, constants or a localization
 * hint. Ids come from position, so the order of types and entries is part of the data: enum and
 * flag constants refer to entries of the id type by number.
 */
#include "AttributeTableFixture.h"

namespace mivo_test {

namespace {

constexpr uint32_t kPublic = 0x40000000u;
constexpr uint32_t kAttrTypeKey = 0x01000000u;
constexpr uint32_t kAttrMinKey = 0x01000001u;
constexpr uint32_t kAttrMaxKey = 0x01000002u;
constexpr uint32_t kAttrL10nKey = 0x01000003u;

BagItem dec(uint32_t name, uint32_t value) { return {name, intValue(kTypeIntDec, value)}; }

TableEntry attr(const std::string& name, uint32_t format, std::vector<BagItem> more = {}) {
  std::vector<BagItem> items = {dec(kAttrTypeKey, format)};
  items.insert(items.end(), more.begin(), more.end());
  return bag(name, 0, std::move(items));
}

// Flags pair with entries by position, so both lists need the same length and order; a flag of 0
// leaves the entry private.
TypeSpec oneConfig(const std::string& name, std::vector<uint32_t> flags,
                   std::vector<TableEntry> entries) {
  TypeChunkSpec chunk;
  for (TableEntry& e : entries) chunk.entries.push_back(std::move(e));
  return TypeSpec{name, std::move(flags), {chunk}};
}

}  // namespace

TableSpec attributeTableSpec() {
  PackageSpec platform;
  platform.id = 0x01;
  platform.name = "quorvex";
  // Keys 0x01020000 to 0x01020004 are the five id entries below in order, so bold, at index 3, is
  // 0x01020003. The minimum of -5 is stored as its two's complement bits, 0xFFFFFFFB.
  platform.types.push_back(oneConfig(
      "attr", {kPublic, kPublic, kPublic, kPublic, 0, kPublic},
      {attr("orientation", kAttrEnum, {dec(0x01020000, 0), dec(0x01020001, 1)}),
       attr("textStyle", kAttrFlags, {dec(0x01020002, 0), dec(0x01020003, 1), dec(0x01020004, 2)}),
       attr("count", kAttrInteger,
            {dec(kAttrMinKey, static_cast<uint32_t>(-5)), dec(kAttrMaxKey, 10)}),
       attr("label", kAttrString | kAttrReference), attr("hidden", kAttrAny),
       attr("summary", kAttrString, {dec(kAttrL10nKey, 1)})}));
  const TableValue empty = intValue(kTypeIntBoolean, 0);
  platform.types.push_back(
      oneConfig("id", {kPublic, kPublic, kPublic, kPublic, kPublic},
                {simple("horizontal", empty), simple("vertical", empty), simple("normal", empty),
                 simple("bold", empty), simple("italic", empty)}));
  platform.types.push_back(oneConfig(
      "string", {kPublic, 0}, {simple("ok", strValue("ok")), simple("secret", strValue("s"))}));

  PackageSpec library;
  library.id = 0x02;
  library.name = "com.lib";
  library.types.push_back(oneConfig("attr", {kPublic}, {attr("libAttr", kAttrAny)}));
  library.types.push_back(oneConfig("string", {kPublic}, {simple("x", strValue("x"))}));

  TableSpec spec;
  spec.packages = {platform, library};
  return spec;
}

}  // namespace mivo_test
