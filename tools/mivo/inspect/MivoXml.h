// Reading attributes of the current element of a compiled manifest, for the
// inspection reports. An attribute is found by namespace and name or by the
// resource identifier of its name. An absent attribute is never an error: the
// text helpers give empty text and the integer helpers their default. On a
// failure the optional error text is set (and left alone on success).
#pragma once

#include <cstdint>

#include "quorvexfw/ResChunk.h"
#include "quorvexfw/ResXMLTree.h"
#include "utils/String8.h"

namespace quorvex {
class ResTable;
}  // namespace quorvex

// The platform's resource namespace, for attributes found by name.
inline constexpr char kQuorvexNamespace[] = "http://schemas.quorvex.com/vix/res/quorvex";

// Platform attribute identifiers the reports read.
enum : uint32_t {
  LABEL_ATTR = 0x01010001,
  ICON_ATTR = 0x01010002,
  NAME_ATTR = 0x01010003,
  PERMISSION_ATTR = 0x01010006,
  DEBUGGABLE_ATTR = 0x0101000f,
  EXPORTED_ATTR = 0x01010010,
  GRANT_URI_PERMISSIONS_ATTR = 0x0101001b,
  SCREEN_ORIENTATION_ATTR = 0x0101001e,
  VALUE_ATTR = 0x01010024,
  RESOURCE_ATTR = 0x01010025,
  MIN_SDK_VERSION_ATTR = 0x0101020c,
  VERSION_CODE_ATTR = 0x0101021b,
  VERSION_NAME_ATTR = 0x0101021c,
  REQ_TOUCH_SCREEN_ATTR = 0x01010227,
  REQ_KEYBOARD_TYPE_ATTR = 0x01010228,
  REQ_HARD_KEYBOARD_ATTR = 0x01010229,
  REQ_NAVIGATION_ATTR = 0x0101022a,
  REQ_FIVE_WAY_NAV_ATTR = 0x01010232,
  ANY_DENSITY_ATTR = 0x0101026c,
  TARGET_SDK_VERSION_ATTR = 0x01010270,
  MAX_SDK_VERSION_ATTR = 0x01010271,
  TEST_ONLY_ATTR = 0x01010272,
  GL_ES_VERSION_ATTR = 0x01010281,
  SMALL_SCREEN_ATTR = 0x01010284,
  NORMAL_SCREEN_ATTR = 0x01010285,
  LARGE_SCREEN_ATTR = 0x01010286,
  REQUIRED_ATTR = 0x0101028e,
  INSTALL_LOCATION_ATTR = 0x010102b7,
  XLARGE_SCREEN_ATTR = 0x010102bf,
  SCREEN_SIZE_ATTR = 0x010102ca,
  SCREEN_DENSITY_ATTR = 0x010102cb,
  REQUIRES_SMALLEST_WIDTH_DP_ATTR = 0x01010364,
  COMPATIBLE_WIDTH_LIMIT_DP_ATTR = 0x01010365,
  LARGEST_WIDTH_LIMIT_DP_ATTR = 0x01010366,
  PUBLIC_KEY_ATTR = 0x010103a6,
  CATEGORY_ATTR = 0x010103e8,
  BANNER_ATTR = 0x010103f2,
  ISGAME_ATTR = 0x010103f4,
  REQUIRED_FEATURE_ATTR = 0x01010557,
  REQUIRED_NOT_FEATURE_ATTR = 0x01010558,
  COMPILE_SDK_VERSION_ATTR = 0x01010572,
  COMPILE_SDK_VERSION_CODENAME_ATTR = 0x01010573,
};

class MivoXml {
 public:
  // Moves to the next start or end tag, raising `depth` at a start tag and
  // lowering it at an end tag; other nodes are passed over. Returns the tag's
  // event, or END_DOCUMENT or BAD_DOCUMENT where the walk ends.
  static quorvex::ResXMLParser::event_code_t nextTag(quorvex::ResXMLTree& tree, int* depth);
  // The name of the current element; false when the document's string pool
  // cannot give it.
  static bool getElementName(const quorvex::ResXMLTree& tree, quorvex::String8* name);

  // Index of the first attribute whose name carries `attrRes`, or -1.
  static ssize_t indexOfAttribute(const quorvex::ResXMLTree& tree, uint32_t attrRes);

  // The value must be a string.
  static quorvex::String8 getAttribute(const quorvex::ResXMLTree& tree, const char* ns,
                                       const char* attr, quorvex::String8* outError = nullptr);
  static quorvex::String8 getAttribute(const quorvex::ResXMLTree& tree, uint32_t attrRes,
                                       quorvex::String8* outError = nullptr);

  // The value's data when it is of an integer type (0x10 to 0x1f).
  static int32_t getIntegerAttribute(const quorvex::ResXMLTree& tree, const char* ns,
                                     const char* attr, int32_t defValue = -1,
                                     quorvex::String8* outError = nullptr);
  static int32_t getIntegerAttribute(const quorvex::ResXMLTree& tree, uint32_t attrRes,
                                     int32_t defValue = -1, quorvex::String8* outError = nullptr);

  // As above, with references resolved through `table` in its current
  // configuration.
  static quorvex::String8 getResolvedAttribute(const quorvex::ResTable& table,
                                               const quorvex::ResXMLTree& tree, uint32_t attrRes,
                                               quorvex::String8* outError = nullptr);
  static int32_t getResolvedIntegerAttribute(const quorvex::ResTable& table,
                                             const quorvex::ResXMLTree& tree, uint32_t attrRes,
                                             int32_t defValue = -1,
                                             quorvex::String8* outError = nullptr);
  static void getResolvedResourceAttribute(const quorvex::ResTable& table,
                                           const quorvex::ResXMLTree& tree, uint32_t attrRes,
                                           quorvex::Res_value* outValue,
                                           quorvex::String8* outError = nullptr);
};
