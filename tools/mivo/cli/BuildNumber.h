// The build number shown by "mivo version", fixed when the program is built.
#pragma once

namespace quorvex {
namespace build {

// A zero-terminated text of at most 127 characters, e.g. "105".
const char* GetBuildNumber();

}  // namespace build
}  // namespace quorvex
