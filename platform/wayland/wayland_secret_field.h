#pragma once

#include "platform/secure_input.h"

namespace Platform {

class WaylandTextField;

// Secure input while the focused field tells the input method it takes a password or a PIN
// (text-input-v3's content purpose): keys typed there are no one's trigger. A compositor's
// lock screen (ext-session-lock) is not seen: no protocol tells an ordinary client that
// another one holds the lock. Any thread.
class WaylandSecretField final : public SecureInput {
public:
    explicit WaylandSecretField(const WaylandTextField& field) : field_(field) {}
    bool isEnabled() override;

private:
    const WaylandTextField& field_;
};

} // namespace Platform
