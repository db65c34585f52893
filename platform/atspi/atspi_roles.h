#pragma once

#include "platform/accessibility.h"

#include <cstdint>

namespace Platform::AtspiRoles {

// The focused element as the seam names it, from the AT-SPI role an application reports
// (Accessible.GetRole; the number, since Qt names a password field's role plain "text").
// Roles the table does not know are named "AT-SPI role <n>", which no guard rule refuses.
FocusedElement element(std::uint32_t atspiRole);

} // namespace Platform::AtspiRoles
