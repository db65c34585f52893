/*
 * Implements nine service interfaces in one stateless object, so a single instance can fill all
 * those roles. Callers need no separate path for a missing display: they meet the same refusals
 * and empty results that the interfaces already allow for.
 */
#pragma once

#include "platform/accessibility.h"
#include "platform/event_poster.h"
#include "platform/event_taps.h"
#include "platform/input_sources.h"
#include "platform/pasteboard.h"
#include "platform/permissions.h"
#include "platform/process.h"
#include "platform/secure_input.h"
#include "platform/status_bar.h"
#include "platform/workspace.h"

namespace Platform {

// The desktop when there is none to reach (no display): every query answers absent or
// false, as a missing permission would, and nothing can be posted, heard or shown.
class HeadlessServices final : public EventPoster,
                               public EventTaps,
                               public InputSources,
                               public Pasteboard,
                               public Accessibility,
                               public Workspace,
                               public Permissions,
                               public SecureInput,
                               public StatusBar {
public:
    bool post(const Event&) override { return false; }
    // The callback is dropped without ever being called; the null handle is the caller's one sign
    // that no tap exists.
    std::unique_ptr<EventTapHandle> createListenOnlyTap(EventMask, Callback) override {
        return nullptr;
    }
    std::shared_ptr<const KeyboardLayout> currentKeyboardLayout() override { return nullptr; }
    std::optional<InputSourceType> currentInputSourceType() override { return std::nullopt; }
    // The handler is discarded, and the empty subscription has nothing to cancel.
    Subscription observeSelectionChanges(std::function<void()>) override { return {}; }
    // A constant count means that code comparing it with an earlier value never sees a change.
    std::int64_t changeCount() override { return 0; }
    std::size_t itemCount() override { return 0; }
    std::vector<std::string> types(std::size_t) override { return {}; }
    std::optional<Bytes> data(std::size_t, std::string_view) override { return std::nullopt; }
    // Gives the same 0 as changeCount(), so clearing does not look like a change either.
    std::int64_t clearContents() override { return 0; }
    bool writeItems(const std::vector<PasteboardItem>&) override { return false; }
    void setMessagingTimeout(std::chrono::milliseconds) override {}
    std::optional<std::int32_t> focusedApplicationProcessID() override { return std::nullopt; }
    std::optional<FocusedElement> focusedElement() override { return std::nullopt; }
    // Absent rather than an empty Subscription, so the caller can tell that observing failed;
    // observeActivations() has no such way to say it.
    std::optional<Subscription> observeFocusChanges(std::int32_t, std::function<void()>) override {
        return std::nullopt;
    }
    std::optional<RunningApplication> frontmostApplication() override { return std::nullopt; }
    Subscription
    observeActivations(std::function<void(const std::optional<RunningApplication>&)>) override {
        return {};
    }
    // The answer is the same whatever the argument.
    bool accessibilityGranted(bool) override { return false; }
    bool inputMonitoringGranted() override { return false; }
    bool requestInputMonitoring() override { return false; }
    bool isEnabled() override { return false; }
    std::unique_ptr<StatusItem> createStatusItem() override { return nullptr; }
};

} // namespace Platform
