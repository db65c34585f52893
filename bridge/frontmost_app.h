#pragma once

#include "platform/workspace.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Bridge {

// The application in front, read fresh at every access, and news of each activation.
// Main loop thread only.
class FrontmostApp {
public:
    explicit FrontmostApp(Platform::Workspace& workspace);
    FrontmostApp(const FrontmostApp&) = delete;
    FrontmostApp& operator=(const FrontmostApp&) = delete;

    std::optional<std::string> bundleID() const;
    std::optional<std::int32_t> processID() const;

    // Called with the identifier of each application just activated (absent when it has
    // none or the system does not say which).
    std::function<void(const std::optional<std::string>&)> onChange;

private:
    Platform::Workspace& workspace_;
    Platform::Subscription observer_;
};

} // namespace Bridge
