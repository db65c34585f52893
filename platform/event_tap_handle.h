#pragma once

namespace Platform {

// A listen-only tap while it exists; destroying the handle removes the tap, and its callback
// is not called again once that has happened on the main loop's thread.
class EventTapHandle {
public:
    virtual ~EventTapHandle() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};

} // namespace Platform
