#pragma once

#include <optional>

namespace Platform {

class DesktopBus;

// The desktop's accessibility switch (org.a11y.Status IsEnabled on the session bus), which
// Qt and Chromium-based applications read before exposing their elements. Read only: it is
// the user's desktop-wide setting. Absent when there is no bus launcher to ask. Main thread.
std::optional<bool> accessibilitySwitchOn(DesktopBus& bus);

} // namespace Platform
