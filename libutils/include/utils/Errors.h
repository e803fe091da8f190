// Result codes shared by every layer: 0 is success, negative values fail.
#pragma once

#include <cstdint>
#include <sys/types.h>

namespace quorvex {

typedef int32_t status_t;

enum {
  OK = 0,
  NO_ERROR = OK,
  UNKNOWN_ERROR = static_cast<int32_t>(0x80000000),
  BAD_TYPE = static_cast<int32_t>(0x80000001),
  NOT_ENOUGH_DATA = static_cast<int32_t>(0x80000003),
  NAME_NOT_FOUND = -2,
  PERMISSION_DENIED = -1,
  BAD_INDEX = -7,
  NO_MEMORY = -12,
  ALREADY_EXISTS = -17,
  NO_INIT = -19,
  BAD_VALUE = -22,
  INVALID_OPERATION = -40,
};

}  // namespace quorvex
