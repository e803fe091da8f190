// Looking up whether a table resolves a resource in its current
// configuration, whatever its kind: the reader's value lookup refuses bags
// (styles, attributes), which then resolve through their bag.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace quorvex {
class ResTable;
}  // namespace quorvex

// The index of the table header holding `resID`'s value (or its bag's first
// item), or a negative status when the resource does not resolve.
ssize_t findResourceBlock(const quorvex::ResTable& table, uint32_t resID);
