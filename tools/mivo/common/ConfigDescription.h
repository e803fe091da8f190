// The tool's value type for a configuration: the same 64-byte record as
// ResTable_config, but created with size 64 (a record in its current form).
// Its relational operators are ResTable_config's, all by `compare`, so it can
// key sorted containers.
#pragma once

#include "quorvexfw/ResTableConfig.h"

struct ConfigDescription : public quorvex::ResTable_config {
  ConfigDescription() { size = sizeof(quorvex::ResTable_config); }
  ConfigDescription(const quorvex::ResTable_config& o) : quorvex::ResTable_config(o) {}  // NOLINT

  ConfigDescription& operator=(const quorvex::ResTable_config& o) {
    quorvex::ResTable_config::operator=(o);
    return *this;
  }
};
