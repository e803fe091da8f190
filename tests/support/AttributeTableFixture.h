// A small platform table whose attributes have formats, bounds, enum and flag
// constants and a localization hint, with public and private resources, and a
// second package with a static id other than the platform's or the app's.
// Value-text parsing is tested and fuzzed against it.
//
// Package 0x01 "quorvex":
//   0x01010000 attr/orientation  enum: horizontal = 0, vertical = 1
//   0x01010001 attr/textStyle    flags: normal = 0, bold = 1, italic = 2
//   0x01010002 attr/count        integer, min -5, max 10
//   0x01010003 attr/label        string | reference
//   0x01010004 attr/hidden       any format, private
//   0x01010005 attr/summary      string, localization suggested
//   0x0102xxxx id/horizontal, vertical, normal, bold, italic
//   0x01030000 string/ok         public
//   0x01030001 string/secret     private
// Package 0x02 "com.lib":
//   0x02010000 attr/libAttr      any format, public
//   0x02020000 string/x          public
#pragma once

#include <cstdint>

#include "TableFixtureBuilder.h"

namespace mivo_test {

// Formats of an attribute (the data of its "^type" item).
enum : uint32_t {
  kAttrAny = 0x0000FFFF,
  kAttrReference = 1u << 0,
  kAttrString = 1u << 1,
  kAttrInteger = 1u << 2,
  kAttrBoolean = 1u << 3,
  kAttrColor = 1u << 4,
  kAttrFloat = 1u << 5,
  kAttrDimension = 1u << 6,
  kAttrFraction = 1u << 7,
  kAttrEnum = 1u << 16,
  kAttrFlags = 1u << 17,
};

TableSpec attributeTableSpec();

}  // namespace mivo_test
