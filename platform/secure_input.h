#pragma once

namespace Platform {

// Whether some application has switched on secure keyboard entry, which withholds the
// user's keys from event taps. On X11: another client grabs the keyboard (a screen locker,
// a password prompt).
class SecureInput {
public:
    virtual ~SecureInput() = default;
    virtual bool isEnabled() = 0;
};

} // namespace Platform
