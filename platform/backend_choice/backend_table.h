#pragma once

#include "platform/desktop_backend.h"

#include <vector>

namespace Platform {

// Every backend built in, one row each. With no session to go by they are tried in this
// order.
std::vector<DesktopBackend> builtInBackends();

} // namespace Platform
