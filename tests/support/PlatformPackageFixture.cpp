/*
 * Assembles, in memory, a ZIP archive that holds a compiled manifest and a resource table. The
 * table is generated from one list of attribute identifiers, names and format masks, while the
 * manifest is a single element whose version attributes repeat two identifiers from that list.
 * makePlatformPackage builds both parts afresh on each call and joins them with makeZip, so calls
 * share nothing but constant data.
 */
#include "PlatformPackageFixture.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "AttributeTableFixture.h"
#include "ResFixtureBuilder.h"
#include "TableFixtureBuilder.h"

namespace mivo_test {

namespace {

constexpr char kNs[] = "http://schemas.quorvex.com/vix/res/quorvex";
constexpr uint32_t kSpecPublic = 0x40000000;
constexpr uint32_t kAttrTypeKey = 0x01000000;

struct PlatformAttr {
  uint32_t id;
  const char* name;
  uint32_t format;
};

// The entry with the highest identifier must stay last, because platformTable sizes its arrays
// from it. Gaps are allowed.
const PlatformAttr kAttrs[] = {
    {0x01010000, "theme", kAttrReference},
    {0x01010001, "label", kAttrReference | kAttrString},
    {0x01010002, "icon", kAttrReference},
    {0x01010003, "name", kAttrString},
    {0x01010004, "id", kAttrReference},
    {0x01010006, "permission", kAttrString},
    {0x01010007, "process", kAttrString},
    {0x01010008, "taskAffinity", kAttrString},
    {0x01010009, "sharedUserId", kAttrString},
    {0x0101000a, "authorities", kAttrString},
    {0x0101000b, "targetPackage", kAttrString},
    {0x0101000c, "targetActivity", kAttrString},
    {0x0101000d, "backupAgent", kAttrString},
    {0x0101000e, "hasCode", kAttrBoolean},
    {0x0101000f, "debuggable", kAttrBoolean},
    {0x01010026, "text", kAttrReference | kAttrString},
    {0x01010042, "mimeType", kAttrString},
    {0x01010043, "scheme", kAttrString},
    {0x0101020c, "minSdkVersion", kAttrInteger | kAttrString},
    {0x0101021b, "versionCode", kAttrInteger},
    {0x0101021c, "versionName", kAttrString},
    {0x01010270, "targetSdkVersion", kAttrInteger | kAttrString},
    {0x01010271, "maxSdkVersion", kAttrInteger},
    {0x0101028e, "required", kAttrBoolean},
    {0x01010572, "compileSdkVersion", kAttrInteger},
    {0x01010573, "compileSdkVersionCodename", kAttrString},
    {0x01010574, "roundIcon", kAttrReference},
    {0x01010575, "revisionCode", kAttrInteger},
};

std::string platformTable() {
  TypeSpec attr;
  attr.name = "attr";
  // The low 16 bits of an identifier are the entry index, so the last one, 0x01010575, gives 0x575
  // + 1 = 0x576 slots. Slots without an attribute keep flag 0 and a default entry, which leaves
  // the listed ones at their fixed identifiers.
  const size_t count = (kAttrs[std::size(kAttrs) - 1].id & 0xffff) + 1;
  attr.specFlags.assign(count, 0);
  TypeChunkSpec chunk;
  chunk.entries.resize(count);
  for (const PlatformAttr& a : kAttrs) {
    const size_t index = a.id & 0xffff;
    attr.specFlags[index] = kSpecPublic;
    // The format mask is stored as an integer value under the type key.
    chunk.entries[index] = bag(a.name, 0, {{kAttrTypeKey, intValue(kTypeIntDec, a.format)}});
  }
  attr.configs.push_back(chunk);

  PackageSpec package;
  package.id = 0x01;
  package.name = "quorvex";
  package.types.push_back(attr);
  TableSpec spec;
  spec.packages.push_back(package);
  return makeTable(spec);
}

std::string platformManifest() {
  XmlBuilder xml;
  // The two identifiers here must match kAttrs, or the manifest and the table disagree.
  xml.startNamespace("quorvex", kNs)
      .startElement(
          "", "manifest",
          {typedAttr(kNs, "versionCode", kTypeIntDec, 26, 0x0101021b, "26"),
           stringAttr(kNs, "versionName", "8.0", 0x0101021c), stringAttr("", "package", "quorvex")})
      .endElement("", "manifest")
      .endNamespace("quorvex", kNs);
  return xml.build();
}

}  // namespace

std::string makePlatformPackage() {
  // The manifest is deflated and the table is stored uncompressed.
  return makeZip({{"QuorvexManifest.xml", platformManifest(), true},
                  {"resources.arsc", platformTable(), false}});
}

}  // namespace mivo_test
