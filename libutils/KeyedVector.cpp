// The out-of-line failure path of the keyed containers.
#define LOG_TAG "KeyedVector"

#include "utils/KeyedVector.h"

#include "log/log.h"

namespace quorvex::detail {

void keyNotFound(const char* operation) { LOG_ALWAYS_FATAL("%s: key not found", operation); }

}  // namespace quorvex::detail
