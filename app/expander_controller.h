#pragma once

#include "app/config_store.h"
#include "app/expander_status.h"
#include "app/serial_queue.h"
#include "app/tap_log.h"
#include "bridge/clipboard_injector.h"
#include "bridge/event_tap.h"
#include "bridge/focus_watcher.h"
#include "bridge/frontmost_app.h"
#include "bridge/key_translator.h"
#include "core/config/app_policy.h"
#include "core/config/config.h"
#include "core/engine/expansion_engine.h"
#include "core/permissions/permission_state.h"
#include "platform/key_codes.h"
#include "platform/services.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace App {

// What run mode is wired to: the desktop's services, the log and the wall clock.
struct ControllerEnvironment {
    Platform::Services services;
    std::function<void(std::string_view)> log;
    std::function<std::chrono::system_clock::time_point()> now;
    std::int32_t ownProcessID = 0;

    // The real log, clock and process ID around the given services.
    static ControllerEnvironment forServices(Platform::Services services);
};

// Run mode's orchestrator. The main thread classifies events and follows the desktop; the
// work queue owns the configuration in force, the engine, the policy and the gate flags,
// and performs every expansion. The main thread never waits for the work queue.
class ExpanderController : public std::enable_shared_from_this<ExpanderController> {
public:
    static std::shared_ptr<ExpanderController> create(ConfigStore store, ControllerEnvironment env);
    ~ExpanderController();

    // --- main thread
    std::function<void(const ExpanderStatus&)> onStatusChange;
    const ExpanderStatus& status() const { return status_; }
    const ConfigStore& store() const { return store_; }

    void start();
    void reloadConfig();
    void poll();
    void frontmostChanged(const std::optional<std::string>& bundleID);
    void inputSourceChanged();
    void restartToApplyPermissions();
    void setPaused(bool paused);
    // Main thread, once the main loop has stopped for good: puts back the user's clipboard
    // if an expansion was caught holding it.
    void restoreClipboardBeforeQuit() { clipboard_.restoreBeforeQuit(); }

    // --- work queue
    // `tapNumber`: the event's number in the tap log when it came from the tap; keys typed
    // after a trigger are then put back after its replacement.
    void process(const Core::InputEvent& event, std::optional<std::uint64_t> tapNumber = {});
    void expand(const Core::Match& match, std::optional<std::uint64_t> tapNumber = {});

    SerialQueue& workQueue() { return work_; }
    Platform::Services& services() { return services_; }
    void log(std::string_view line) { env_.log(line); }

private:
    ExpanderController(ConfigStore store, ControllerEnvironment env);

    template <typename Change> void updateStatus(Change&& change) {
        ExpanderStatus next = status_;
        change(next);
        if (next == status_) return;
        status_ = std::move(next);
        if (onStatusChange) onStatusChange(status_);
    }
    void pointFocusWatcherAtFrontmost();
    void logAccessibilitySupport();
    // Runs `block` on the work queue with the controller held for as long as it runs.
    void submit(std::function<void(ExpanderController&)> block);
    static void releaseOnMainLoop(std::shared_ptr<ExpanderController> self);
    bool canInjectSince(std::optional<std::int32_t> origin);
    bool inputMethodHoldsExpansion();
    void insertInOrder(const Core::Match& match, std::uint64_t tapNumber, const std::string& text,
                       std::optional<std::int32_t> origin,
                       std::optional<Bridge::ClipboardInjector::Saved> saved);
    // The text's place is no longer known: triggers typed up to now are left as typed.
    void loseTrack();
    void sayTriggerLeft(std::string message);
    void logPasteResult(Bridge::PasteResult result);

    ControllerEnvironment env_;
    Platform::Services& services_;

    // Main thread.
    ExpanderStatus status_;
    ConfigStore store_;
    Bridge::KeyTranslator translator_;
    std::unique_ptr<Bridge::EventTap> tap_;
    Bridge::FrontmostApp frontmost_;
    Bridge::FocusWatcher focusWatcher_;
    std::optional<Core::PermissionState> lastPermissions_;
    std::optional<Platform::Subscription> pollTimer_;
    TapLog tapLog_;

    // Work queue.
    Core::Config config_;
    Core::ExpansionEngine engine_;
    Core::AppPolicy policy_;
    bool paused_ = false;
    bool secureInput_ = false;
    bool imeActive_ = false;
    std::uint16_t pasteKeyCode_ = Platform::KeyCode::v;
    Bridge::ClipboardInjector clipboard_;
    // Ordered typing: how many key presses of ours went out; events numbered below
    // `unknownBefore_` landed where nothing can tell (never matched); while `keysOut_`, some
    // of ours may still be on their way and land among the user's.
    std::uint64_t keysPosted_ = 0;
    std::uint64_t unknownBefore_ = 0;
    bool keysOut_ = false;
    std::chrono::microseconds lostAt_{0};
    bool leftSaid_ = false;
    bool leftBehind_ = false; // a trigger was left too far behind; not caught up since

    // Declared last: destroyed first, so no block runs on a half-destroyed controller.
    SerialQueue work_{"vantrel.work"};
};

} // namespace App
