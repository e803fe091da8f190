// A small platform package for table tests and benchmarks, in the form the
// fixture builder writes.
#pragma once

#include "TableFixtureBuilder.h"
#include "quorvexfw/ResTableFormat.h"

namespace mivo_test {

// A small platform package "quorvex" (id 0x01):
//   0x01010000 attr/textColor    public, format color|reference
//   0x01010001 attr/secret       private, format integer
//   0x01020000 id/horizontal     public
//   0x01030000 string/ok         public "OK"
inline TableSpec platformSpec() {
  const uint32_t kPublic = quorvex::ResTable_typeSpec::SPEC_PUBLIC;
  const uint32_t kAttrType = quorvex::ResTable_map::ATTR_TYPE;
  PackageSpec p;
  p.id = 0x01;
  p.name = "quorvex";
  TypeSpec attr{"attr", {kPublic, 0}, {}};
  attr.configs.push_back({{},
                          {bag("textColor", 0, {{kAttrType, intValue(kTypeIntDec, 0x11)}}),
                           bag("secret", 0, {{kAttrType, intValue(kTypeIntDec, 0x4)}})}});
  TypeSpec id{"id", {kPublic}, {}};
  id.configs.push_back({{}, {simple("horizontal", intValue(kTypeIntBoolean, 0))}});
  TypeSpec str{"string", {kPublic}, {}};
  str.configs.push_back({{}, {simple("ok", strValue("OK"))}});
  p.types = {attr, id, str};
  TableSpec spec;
  spec.packages.push_back(p);
  return spec;
}

}  // namespace mivo_test
