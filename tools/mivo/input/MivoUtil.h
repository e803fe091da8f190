// Splitting of qualifier strings and option lists ("values-fr-rCA",
// "en,fr,hdpi") into their pieces.
#pragma once

#include "utils/String8.h"
#include "utils/Vector.h"

namespace MivoUtil {

// The pieces between `sep`, empty pieces included; always at least one (the
// text after the last separator, possibly empty).
quorvex::Vector<quorvex::String8> split(const quorvex::String8& str, char sep);

// The same, with every piece lower-cased (ASCII only).
quorvex::Vector<quorvex::String8> splitAndLowerCase(const quorvex::String8& str, char sep);

}  // namespace MivoUtil
