#pragma once

#include "platform/accessibility.h"
#include "platform/event_poster.h"
#include "platform/event_taps.h"
#include "platform/input_sources.h"
#include "platform/permissions.h"
#include "platform/secure_input.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_main_loop.h"
#include "platform/sim/sim_pasteboard.h"
#include "platform/workspace.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace Platform {

using SimWindowId = int;
using SimElementId = int;

struct SimElementSpec {
    std::string role = AccessibilityRole::textField;
    std::optional<std::string> subrole{};
    std::string text{};
    // Takes text from an input method in one step (text-input-v3): see SimTextField.
    bool takesDirectText = false;
};

struct SimInputSource {
    std::string id;
    InputSourceType type = InputSourceType::keyboardLayout;
    std::shared_ptr<const KeyboardLayout> layout; // the layout in use while it is selected
};

// An in-memory desktop: applications with windows and focusable elements, each element
// holding the text typed or pasted into it; the input stream that delivers events to taps
// and to the focused element; input sources; secure input; permissions. Thread-safe;
// notifications and tap callbacks are queued on the main loop. It must outlive every
// subscription and tap handle it gave out.
class SimDesktop final : public EventPoster,
                         public EventTaps,
                         public InputSources,
                         public Accessibility,
                         public Workspace,
                         public Permissions,
                         public SecureInput {
public:
    // Starts with the input sources "US", "Dvorak", "Russian" (layouts) and "Pinyin" (an
    // input method typing through the US layout), US selected, both permissions granted.
    SimDesktop(SimMainLoop& loop, SimClock& clock, SimPasteboard& pasteboard);

    // --- the world
    void addApplication(std::int32_t pid, std::optional<std::string> bundleID);
    void quitApplication(std::int32_t pid);
    // An application that never answers accessibility requests.
    void setApplicationResponsive(std::int32_t pid, bool responsive);
    SimWindowId addWindow(std::int32_t pid);
    SimElementId addElement(SimWindowId window, SimElementSpec spec);
    // Makes the application frontmost and announces it.
    void activate(std::int32_t pid);
    void deactivateAll();
    // Focuses the element inside its application (its window becomes the key window) and
    // tells the application's focus observers.
    void focus(SimElementId element);
    std::optional<SimElementId> focusedElementId();
    // Moves the keyboard focus to the element (its application to the front) the way X does
    // before the window manager hears of it: the window and application reported as active
    // stay the previous ones until windowManagerCatchesUp().
    void focusAheadOfWindowManager(SimElementId element);
    void windowManagerCatchesUp();
    std::string text(SimElementId element);
    void setText(SimElementId element, std::string text);
    std::int32_t processOf(SimElementId element);

    // --- the input stream
    // What the keyboard or mouse produces (source user data 0).
    void deliverHardwareEvent(const Event& event);
    // Another program's synthetic event, as it posted it.
    void deliverFromOtherProgram(const Event& event);
    // Everything posted through EventPoster, in order.
    std::vector<Event> postedEvents();
    void clearPostedEvents();
    // Which contents an application that fetches late pastes: those the clipboard held at its
    // shortcut (X11 serves a request by the time it carries), or those it holds at the fetch
    // (a request without a time).
    enum class LateFetch { asOfShortcut, asOfFetch };
    // How long an application takes to fetch a paste after its shortcut: keys that come
    // meanwhile land before the pasted text, as with X11 toolkits. 0 (the default): at once.
    void setPasteLatency(std::chrono::milliseconds latency,
                         LateFetch fetch = LateFetch::asOfShortcut);
    // How long every event takes to reach the taps after it entered the stream, in the
    // stream's order (X's RECORD reports events a little after the server took them).
    // 0 (the default): at once.
    void setTapLatency(std::chrono::microseconds latency);
    // The next `count` key presses we post (of `keyCode` only, when given) meet a key the
    // user holds: the system drops them and tells the taps, as X does.
    void dropPostedKeyDowns(int count, std::optional<std::uint16_t> keyCode = std::nullopt);
    // While set, what we post still lands but the taps never hear of it (our echo is lost).
    void loseEchoes(bool lose);
    // A desktop whose taps never report what we post nor when an application takes a paste,
    // and whose clipboard serves a late fetch what it holds then (as on Wayland), and says so.
    void setReportsOwnEvents(bool reports);
    // The system switches every enabled tap off for being slow.
    void timeOutTaps();
    // Every tap's connection dies: it reports being disabled and never comes back.
    void breakTaps();
    std::size_t tapCount();

    // --- an input method's view of the focused field (SimTextField)
    // The element takes text in one step and is no password field.
    bool takesDirectText(SimElementId element);
    // From now until releaseHeldKeys(), key presses reach the taps at once and the focused
    // element only then, in order.
    void holdKeys();
    void releaseHeldKeys();
    // Replaces `before` at the end of the element's text (where its caret is) with `text`;
    // false, changing nothing, when the text does not end with `before`.
    bool replaceAtEnd(SimElementId element, const std::string& before, const std::string& text);

    // --- keyboard
    void addInputSource(SimInputSource source);
    // Selects the source and announces the change. Unknown ids change nothing.
    void selectInputSource(const std::string& id);
    // Selects the source the way Fcitx5 does, without a word: InputSources go on answering
    // the previous selection until refreshSelection() asks again.
    void selectInputSourceUnannounced(const std::string& id);
    std::string selectedInputSourceID();
    int selectionRefreshes();

    // --- system state
    void setSecureInput(bool enabled);
    void setAccessibilityTrusted(bool trusted);
    void setInputMonitoringGranted(bool granted);
    int accessibilityPrompts();
    int inputMonitoringRequests();
    std::chrono::milliseconds messagingTimeout();

    // EventPoster
    bool post(const Event& event) override;
    // EventTaps
    std::unique_ptr<EventTapHandle> createListenOnlyTap(EventMask mask, Callback callback) override;
    bool reportsOwnEvents() const override { return reportsOwnEvents_.load(); }
    // InputSources
    std::shared_ptr<const KeyboardLayout> currentKeyboardLayout() override;
    std::optional<InputSourceType> currentInputSourceType() override;
    Subscription observeSelectionChanges(std::function<void()> handler) override;
    void refreshSelection() override;
    // Accessibility
    void setMessagingTimeout(std::chrono::milliseconds timeout) override;
    std::optional<std::int32_t> focusedApplicationProcessID() override;
    std::optional<FocusedElement> focusedElement() override;
    std::optional<Subscription> observeFocusChanges(std::int32_t pid,
                                                    std::function<void()> handler) override;
    std::optional<AccessibilitySupport> support() override;
    std::optional<WindowFocus> windowFocus() override;
    // What support() answers; absent (the default) means the desktop has nothing to say.
    void setAccessibilitySupport(std::optional<AccessibilitySupport> support);
    // Workspace
    std::optional<RunningApplication> frontmostApplication() override;
    Subscription observeActivations(
        std::function<void(const std::optional<RunningApplication>&)> handler) override;
    // Permissions
    bool accessibilityGranted(bool prompt) override;
    bool inputMonitoringGranted() override;
    bool requestInputMonitoring() override;
    // SecureInput
    bool isEnabled() override;

private:
    friend class SimTapHandle;
    struct Element {
        SimWindowId window;
        SimElementSpec spec;
    };
    struct Window {
        std::int32_t pid;
        std::optional<SimElementId> focusedElement;
    };
    struct App {
        std::optional<std::string> bundleID;
        bool responsive = true;
        std::optional<SimWindowId> keyWindow;
    };
    struct Tap {
        EventMask mask;
        Callback callback;
        bool enabled = true;
        bool dead = false;
    };
    struct FocusObserver {
        std::int32_t pid;
        std::function<void()> handler;
    };

    void enterStream(const Event& event, bool toTaps = true);
    // The element a paste shortcut asks to paste into. Mutex held.
    std::optional<SimElementId> applyToFocusedElement(const Event& event);
    // `meant`: what the clipboard held at the shortcut, for a paste fetched later (X serves
    // a request by the time it carries).
    void paste(SimElementId element, std::optional<std::string> meant = std::nullopt);
    bool isPasteKey(std::uint16_t keyCode) const; // mutex held
    std::optional<SimElementId> focusedElementLocked() const;
    std::uint64_t inputFocusWindowLocked() const;
    void notifyFocusObservers(std::int32_t pid); // mutex held
    void announceSelection();                    // mutex held
    void setTapEnabled(std::uint64_t id, bool enabled);
    bool isTapEnabled(std::uint64_t id);
    void removeTap(std::uint64_t id);
    void deliverToTap(std::uint64_t id, const Event& event);

    SimMainLoop& loop_;
    SimClock& clock_;
    SimPasteboard& pasteboard_;
    std::mutex mutex_;
    std::map<std::int32_t, App> apps_;
    std::map<SimWindowId, Window> windows_;
    std::map<SimElementId, Element> elements_;
    int nextWindow_ = 1;
    int nextElement_ = 1;
    std::optional<std::int32_t> frontmost_;
    struct WindowManagerView {
        std::optional<std::int32_t> pid;
        std::uint64_t window = 0;
    };
    // What the window manager still reports while it lags behind the focus.
    std::optional<WindowManagerView> lagging_;
    std::vector<SimInputSource> sources_;
    std::size_t selectedSource_ = 0;
    std::optional<std::size_t> unannouncedSource_;
    int selectionRefreshes_ = 0;
    bool secureInput_ = false;
    std::chrono::milliseconds pasteLatency_{0};
    LateFetch lateFetch_ = LateFetch::asOfShortcut;
    std::chrono::microseconds tapLatency_{0};
    bool loseEchoes_ = false;
    bool holdingKeys_ = false;
    std::vector<Event> heldKeys_;
    std::atomic<bool> reportsOwnEvents_{true};
    int keyDownsToDrop_ = 0;
    std::optional<std::uint16_t> keyToDrop_;
    bool accessibilityTrusted_ = true;
    std::optional<AccessibilitySupport> accessibilitySupport_;
    bool inputMonitoringGranted_ = true;
    int accessibilityPrompts_ = 0;
    int inputMonitoringRequests_ = 0;
    std::chrono::milliseconds messagingTimeout_{6000};
    std::vector<Event> posted_;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, Tap> taps_;
    std::map<std::uint64_t, std::function<void()>> sourceObservers_;
    std::map<std::uint64_t, FocusObserver> focusObservers_;
    std::map<std::uint64_t, std::function<void(const std::optional<RunningApplication>&)>>
        activationObservers_;
};

} // namespace Platform
