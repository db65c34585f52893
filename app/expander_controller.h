#pragma once

#include "app/config_store.h"
#include "app/expander_status.h"
#include "app/serial_queue.h"
#include "bridge/clipboard_injector.h"
#include "bridge/echoing_poster.h"
#include "bridge/event_tap.h"
#include "bridge/focus_bound_poster.h"
#include "bridge/focus_watcher.h"
#include "bridge/frontmost_app.h"
#include "bridge/key_translator.h"
#include "bridge/paste_keys.h"
#include "bridge/tap_log.h"
#include "core/config/app_policy.h"
#include "core/config/config.h"
#include "core/engine/expansion_engine.h"
#include "core/guard/focus_snapshot.h"
#include "core/permissions/permission_state.h"
#include "platform/key_codes.h"
#include "platform/services.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Bridge {
class OrderedTyping;
}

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
    // How long the polls must see Secure Input before the status and the log tell of it
    // (with a poll a second, a grab held 2 to 3 s); shorter ones pause expansion silently.
    static constexpr std::chrono::milliseconds kLastingSecureInput{1500};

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
    // Asked to quit: no expansion starts any more; one that has erased its trigger goes on
    // until its replacement is in (or the trigger typed back), then `terminate` runs on the
    // main loop, after quitWait at the latest. Otherwise, or asked again, it runs at once.
    static constexpr std::chrono::milliseconds quitWait{3000};
    void quit(std::function<void()> terminate);
    // Main thread, once the main loop has stopped for good: puts back the user's clipboard
    // if an expansion was caught holding it.
    void restoreClipboardBeforeQuit() {
        clipboard_.restoreBeforeQuit();
        if (primary_) primary_->restoreBeforeQuit();
    }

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
    // Where a trigger was typed: its application and its window.
    struct FocusOrigin {
        std::optional<std::int32_t> processID;
        std::optional<Platform::WindowFocus> windows;
    };
    FocusOrigin focusOrigin(const Core::FocusSnapshot& focus);
    bool canInjectSince(const FocusOrigin& origin);
    bool windowsStay(const FocusOrigin& origin);
    bool inputMethodHoldsExpansion();
    // How the focused application pastes, and what may be typed into it.
    struct PastePlan {
        Bridge::ClipboardInjector* injector;
        Bridge::PasteKeys keys;
        bool terminal;
    };
    PastePlan pastePlan(const Core::FocusSnapshot& focus);
    // Through the desktop's text field where it takes the replacement in one step; false
    // when it did not (nothing changed): the planner's way goes on.
    bool replaceDirectly(const Core::Match& match, std::optional<std::uint64_t> tapNumber,
                         const std::string& text);
    void insertInOrder(const Core::Match& match, std::uint64_t tapNumber, const std::string& text,
                       const FocusOrigin& origin, const PastePlan& plan,
                       std::optional<Bridge::ClipboardInjector::Saved> saved);
    // After an expansion stopped halfway: puts back what was erased of the user's while the
    // focus is still where it was, else says that it could not.
    void retypeErased(
        Bridge::OrderedTyping& typing, const FocusOrigin& origin,
        const std::function<std::vector<std::string>(const std::vector<std::string>&)>& asTyped);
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
    // Focus moves heard of so far; each key handed to the work queue carries the count, so
    // that a trigger whose window changed since is not expanded into another one.
    std::atomic<std::uint64_t> focusMoves_{0};
    std::optional<Core::PermissionState> lastPermissions_;
    std::optional<Platform::Subscription> pollTimer_;
    std::optional<bool> busReachable_; // the accessibility bus, once start-up has told
    std::optional<Platform::Subscription> quitTimer_;
    std::atomic<bool> quitting_{false}; // read on the work queue
    // From the first key an expansion erases until its replacement is in: a quit waits.
    std::atomic<bool> mustFinish_{false};
    std::optional<Platform::Subscription> quitPoll_;
    // Work queue: true when the expansion may go on erasing (no quit asked for).
    bool beginErasing();
    // Secure Input as the poll last saw it, and since when (the service's clock).
    bool secureInputSeen_ = false;
    std::chrono::microseconds secureInputSince_{};
    Bridge::TapLog tapLog_;

    // Work queue.
    Core::Config config_;
    Core::ExpansionEngine engine_;
    Core::AppPolicy policy_;
    bool paused_ = false;
    std::optional<std::uint64_t> focusMovesAtEvent_; // of the event being processed
    bool secureInput_ = false;
    bool imeActive_ = false;
    std::uint16_t pasteKeyCode_ = Platform::KeyCode::v;
    // Where the taps do not report our presses, each one is logged as it goes out.
    Bridge::EchoingPoster echoing_;
    // Every key of an expansion goes through it, bound to the window the trigger was typed in.
    Bridge::FocusBoundPoster poster_;
    Bridge::ClipboardInjector clipboard_;
    // The primary selection, for applications that paste it (null where there is none).
    std::unique_ptr<Bridge::ClipboardInjector> primary_;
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
