#pragma once
#include "driver/display_table.h"

namespace driver {
// The table behind the module's exports, one per process; closed when the module unloads.
CDisplayTable& ProcessTable();
}  // namespace driver
