#pragma once

#include "platform/secure_input.h"

namespace Platform {

// X11 has no system-wide secure keyboard entry that a client can query; password entries
// are recognised by the focus probe instead.
class X11SecureInput final : public SecureInput {
public:
    bool isEnabled() override { return false; }
};

} // namespace Platform
