// Reading attributes of the current element of a compiled manifest, for the
// inspection reports. An attribute is found by namespace and name or by the
// resource identifier of its name. An absent attribute is never an error: the
// text helpers give empty text and the integer helpers their default. On a
// failure the optional error text is set (and left alone on success).
#pragma once

#include <cstdint>

#include "quorvexfw/ResChunk.h"
#include "utils/String8.h"

namespace quorvex {
class ResTable;
class ResXMLTree;
}  // namespace quorvex

// Platform attribute identifiers the reports read.
enum {
  NAME_ATTR = 0x01010003,
  REQUIRED_ATTR = 0x0101028e,
  MAX_SDK_VERSION_ATTR = 0x01010271,
};

class MivoXml {
 public:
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
