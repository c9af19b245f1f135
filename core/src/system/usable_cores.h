// How many cores this process may run on. Internal to the core.
#pragma once

namespace kelvra::detail {

// The cores this process may run on (its affinity), at least 1.
int UsableCores();

}  // namespace kelvra::detail
