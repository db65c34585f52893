/*
 * Simulates a desktop in memory: applications with windows and text elements, an input stream,
 * keyboard layouts, permissions and focus. An event enters through enterStream(), which picks the
 * taps that will hear it, applies it to the focused element and, for a paste shortcut, leads to
 * paste(). Calls to taps and observers are posted to the main loop, and each looks its receiver up
 * again by id, so one removed in the meantime is skipped. One mutex guards the state; it is
 * released before a callback runs or the clock sleeps, and the methods ending in Locked expect it
 * to be held.
 */
#include "platform/sim/sim_desktop.h"

#include "core/text/grapheme.h"
#include "core/text/utf8.h"
#include "platform/key_codes.h"
#include "platform/sim/sim_keyboard_layout.h"
#include "platform/utf16.h"

#include <utility>

namespace Platform {

// Destroying the handle removes the tap from the desktop, which must therefore outlive it.
class SimTapHandle final : public EventTapHandle {
public:
    SimTapHandle(SimDesktop& desktop, std::uint64_t id) : desktop_(desktop), id_(id) {}
    ~SimTapHandle() override { desktop_.removeTap(id_); }
    void setEnabled(bool enabled) override { desktop_.setTapEnabled(id_, enabled); }
    bool isEnabled() const override { return desktop_.isTapEnabled(id_); }

private:
    SimDesktop& desktop_;
    std::uint64_t id_;
};

namespace {

bool isWhitespace(std::string_view grapheme) {
    return grapheme == " " || grapheme == "\t" || grapheme == "\n";
}

// One control character, DEL or scalar from U+F700 to U+F8FF makes the whole text unprintable, as
// does empty text.
bool isPrintable(std::string_view text) {
    bool printable = !text.empty();
    Core::forEachScalar(text, [&](char32_t c) {
        if (c < 0x20 || c == 0x7F || (c >= 0xF700 && c <= 0xF8FF)) printable = false;
    });
    return printable;
}

// Counts the graphemes to keep and sums their bytes, so the cut never falls inside a character. A
// word erase drops trailing whitespace first and then the word: "ab cd " becomes "ab ".
void eraseLast(std::string& text, bool word) {
    auto graphemes = Core::splitGraphemes(text);
    std::size_t keep = graphemes.size();
    if (!word) {
        if (keep > 0) --keep;
    } else {
        while (keep > 0 && isWhitespace(graphemes[keep - 1]))
            --keep;
        while (keep > 0 && !isWhitespace(graphemes[keep - 1]))
            --keep;
    }
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < keep; ++i)
        bytes += graphemes[i].size();
    text.resize(bytes);
}

// Command and control are left out because applyToFocusedElement() returns on either before it
// translates a key.
std::uint32_t modifierState(EventFlags flags) {
    std::uint32_t state = 0;
    if (flags & EventFlag::shift) state |= ModifierState::shift;
    if (flags & EventFlag::alphaShift) state |= ModifierState::alphaLock;
    if (flags & EventFlag::option) state |= ModifierState::option;
    return state;
}

bool isLowerOrUpperV(const std::optional<std::u16string>& units) {
    return units && (*units == u"v" || *units == u"V");
}

} // namespace

SimDesktop::SimDesktop(SimMainLoop& loop, SimClock& clock, SimPasteboard& pasteboard)
    : loop_(loop), clock_(clock), pasteboard_(pasteboard) {
    auto us = SimKeyboardLayout::us();
    sources_.push_back({"US", InputSourceType::keyboardLayout, us});
    sources_.push_back({"Dvorak", InputSourceType::keyboardLayout, SimKeyboardLayout::dvorak()});
    sources_.push_back({"Russian", InputSourceType::keyboardLayout, SimKeyboardLayout::russian()});
    sources_.push_back({"Pinyin", InputSourceType::inputMethod, us});
}

// --- the world

void SimDesktop::addApplication(std::int32_t pid, std::optional<std::string> bundleID) {
    std::lock_guard lock(mutex_);
    // Adding a pid again resets it: responsive, and without a key window.
    apps_[pid] = App{std::move(bundleID), true, std::nullopt};
}

void SimDesktop::quitApplication(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    apps_.erase(pid);
    for (auto w = windows_.begin(); w != windows_.end();) {
        if (w->second.pid != pid) {
            ++w;
            continue;
        }
        // An element must not outlive its window, since focus() and processOf() look the window up
        // with at(), which throws when there is none.
        for (auto e = elements_.begin(); e != elements_.end();)
            e = e->second.window == w->first ? elements_.erase(e) : std::next(e);
        w = windows_.erase(w);
    }
    if (frontmost_ == pid) frontmost_.reset();
}

void SimDesktop::setApplicationResponsive(std::int32_t pid, bool responsive) {
    std::lock_guard lock(mutex_);
    if (auto it = apps_.find(pid); it != apps_.end()) it->second.responsive = responsive;
}

SimWindowId SimDesktop::addWindow(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    auto id = nextWindow_++;
    windows_[id] = Window{pid, std::nullopt};
    // Only an application's first window becomes key by itself; a later one does so through
    // focus().
    if (auto it = apps_.find(pid); it != apps_.end() && !it->second.keyWindow)
        it->second.keyWindow = id;
    return id;
}

SimElementId SimDesktop::addElement(SimWindowId window, SimElementSpec spec) {
    std::lock_guard lock(mutex_);
    auto id = nextElement_++;
    elements_[id] = Element{window, std::move(spec)};
    return id;
}

void SimDesktop::activate(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    auto app = apps_.find(pid);
    if (app == apps_.end() || frontmost_ == pid) return;
    frontmost_ = pid;
    RunningApplication running{pid, app->second.bundleID};
    for (const auto& [id, handler] : activationObservers_) {
        // The task carries the id, not the handler, so a subscription that ends before the loop
        // gets here stays silent. The handler is copied and called unlocked because it may call
        // back into the desktop.
        loop_.post([this, id = id, running] {
            std::function<void(const std::optional<RunningApplication>&)> h;
            {
                std::lock_guard lock(mutex_);
                auto it = activationObservers_.find(id);
                if (it == activationObservers_.end()) return;
                h = it->second;
            }
            h(running);
        });
    }
}

void SimDesktop::deactivateAll() {
    std::lock_guard lock(mutex_);
    frontmost_.reset();
}

void SimDesktop::focus(SimElementId element) {
    std::lock_guard lock(mutex_);
    auto e = elements_.find(element);
    if (e == elements_.end()) return;
    auto& window = windows_.at(e->second.window);
    window.focusedElement = element;
    // This makes the window key within its application but does not bring the application forward:
    // keys reach the element only while that application is frontmost.
    if (auto app = apps_.find(window.pid); app != apps_.end())
        app->second.keyWindow = e->second.window;
    notifyFocusObservers(window.pid);
}

// Moves the keyboard focus at once while the window manager's view stays behind, until
// windowManagerCatchesUp(). Activation observers are not told, as frontmost_ is set without
// activate().
void SimDesktop::focusAheadOfWindowManager(SimElementId element) {
    std::int32_t pid = 0;
    {
        std::lock_guard lock(mutex_);
        if (!elements_.count(element)) return;
        // Taken before frontmost_ changes, and only by the first of several moves, so the lagging
        // view stays the one from before them all.
        if (!lagging_) lagging_ = WindowManagerView{frontmost_, inputFocusWindowLocked()};
        pid = windows_.at(elements_.at(element).window).pid;
        frontmost_ = pid;
    }
    focus(element);
}

void SimDesktop::windowManagerCatchesUp() {
    std::lock_guard lock(mutex_);
    lagging_.reset();
}

// Returns 0 for no window, which windowFocus() never reports as settled.
std::uint64_t SimDesktop::inputFocusWindowLocked() const {
    if (!frontmost_) return 0;
    auto app = apps_.find(*frontmost_);
    if (app == apps_.end() || !app->second.keyWindow) return 0;
    return static_cast<std::uint64_t>(*app->second.keyWindow);
}

std::optional<WindowFocus> SimDesktop::windowFocus() {
    std::lock_guard lock(mutex_);
    WindowFocus out;
    out.input = inputFocusWindowLocked();
    out.active = lagging_ ? lagging_->window : out.input;
    // With input on window 2 and the lagging view on window 1 this is false; once the view catches
    // up both are 2 and it is true.
    out.settled = out.input != 0 && out.input == out.active;
    return out;
}

std::optional<SimElementId> SimDesktop::focusedElementId() {
    std::lock_guard lock(mutex_);
    return focusedElementLocked();
}

// Follows the frontmost application to its key window and on to that window's focused element; a
// gap at any step means no focus.
std::optional<SimElementId> SimDesktop::focusedElementLocked() const {
    if (!frontmost_) return std::nullopt;
    auto app = apps_.find(*frontmost_);
    if (app == apps_.end() || !app->second.keyWindow) return std::nullopt;
    auto window = windows_.find(*app->second.keyWindow);
    if (window == windows_.end()) return std::nullopt;
    return window->second.focusedElement;
}

std::string SimDesktop::text(SimElementId element) {
    std::lock_guard lock(mutex_);
    auto it = elements_.find(element);
    return it == elements_.end() ? std::string() : it->second.spec.text;
}

void SimDesktop::setText(SimElementId element, std::string text) {
    std::lock_guard lock(mutex_);
    if (auto it = elements_.find(element); it != elements_.end())
        it->second.spec.text = std::move(text);
}

std::int32_t SimDesktop::processOf(SimElementId element) {
    std::lock_guard lock(mutex_);
    return windows_.at(elements_.at(element).window).pid;
}

void SimDesktop::notifyFocusObservers(std::int32_t pid) {
    for (const auto& [id, observer] : focusObservers_) {
        if (observer.pid != pid) continue;
        loop_.post([this, id = id] {
            std::function<void()> handler;
            {
                std::lock_guard lock(mutex_);
                auto it = focusObservers_.find(id);
                if (it == focusObservers_.end()) return;
                handler = it->second.handler;
            }
            handler();
        });
    }
}

// --- the input stream

void SimDesktop::deliverHardwareEvent(const Event& event) {
    // Clears any mark in the user data, which deliverFromOtherProgram() would pass on as it is.
    Event hardware = event;
    hardware.setIntegerField(EventField::eventSourceUserData, 0);
    enterStream(hardware);
}

void SimDesktop::deliverFromOtherProgram(const Event& event) {
    enterStream(event);
}

// The result says whether posting was permitted, not whether the event arrived: a dropped key is
// still recorded in postedEvents() and still returns true.
bool SimDesktop::post(const Event& event) {
    bool dropped = false;
    bool echo = true;
    {
        std::lock_guard lock(mutex_);
        if (!accessibilityTrusted_) return false;
        posted_.push_back(event);
        // Without an echo the taps hear nothing, but the event still acts on the focused element.
        echo = !loseEchoes_ && reportsOwnEvents_;
        // Each matching key down uses up one drop: with a count of 2 the first two are lost and
        // the third goes through. Key ups and other keys leave the count alone, and without a
        // chosen key code every key down matches.
        if (event.type() == EventType::keyDown && keyDownsToDrop_ > 0 &&
            (!keyToDrop_ || event.keyCode() == *keyToDrop_)) {
            --keyDownsToDrop_;
            dropped = true;
        }
    }
    if (!dropped) {
        enterStream(event, echo);
    } else if (reportsOwnEvents_) {
        // The notice carries the lost event's user data, so a listener can match it to what was
        // posted. Where own events are not reported, the loss is silent.
        Event notice(EventType::ownKeyDropped);
        notice.setIntegerField(EventField::eventSourceUserData,
                               event.integerField(EventField::eventSourceUserData));
        enterStream(notice);
    }
    return true;
}

std::vector<Event> SimDesktop::postedEvents() {
    std::lock_guard lock(mutex_);
    return posted_;
}

void SimDesktop::clearPostedEvents() {
    std::lock_guard lock(mutex_);
    posted_.clear();
}

void SimDesktop::setPasteLatency(std::chrono::milliseconds latency, LateFetch fetch) {
    std::lock_guard lock(mutex_);
    pasteLatency_ = latency;
    lateFetch_ = fetch;
}

void SimDesktop::setTapLatency(std::chrono::microseconds latency) {
    std::lock_guard lock(mutex_);
    tapLatency_ = latency;
}

void SimDesktop::dropPostedKeyDowns(int count, std::optional<std::uint16_t> keyCode) {
    std::lock_guard lock(mutex_);
    keyDownsToDrop_ = count;
    keyToDrop_ = keyCode;
}

void SimDesktop::loseEchoes(bool lose) {
    std::lock_guard lock(mutex_);
    loseEchoes_ = lose;
}

void SimDesktop::setReportsOwnEvents(bool reports) {
    std::lock_guard lock(mutex_);
    reportsOwnEvents_ = reports;
    // Overwrites the fetch mode given to setPasteLatency(), so that call must come after this one
    // for its mode to last.
    lateFetch_ = reports ? LateFetch::asOfShortcut : LateFetch::asOfFetch;
    pasteboard_.setServesRequestsByTime(reports);
}

void SimDesktop::enterStream(const Event& event, bool toTaps) {
    std::vector<std::uint64_t> receivers;
    std::optional<SimElementId> pasteInto;
    std::chrono::milliseconds pasteLatency{0};
    LateFetch lateFetch = LateFetch::asOfShortcut;
    std::chrono::microseconds tapLatency{0};
    {
        std::lock_guard lock(mutex_);
        const auto type = event.type();
        const bool keyboard = type == EventType::keyDown || type == EventType::keyUp ||
                              type == EventType::flagsChanged;
        // Receivers are fixed as the event enters: a tap enabled later misses it, while one
        // disabled later still gets it. Secure input hides keyboard events from the taps, yet the
        // focused field receives them.
        for (const auto& [id, tap] : taps_)
            if (toTaps && tap.enabled && (tap.mask & eventMaskBit(type)) &&
                !(keyboard && secureInput_))
                receivers.push_back(id);
        // Typing changes the field here, before any tap is called, so a tap's callback finds the
        // text already edited.
        pasteInto = applyToFocusedElement(event);
        pasteLatency = pasteLatency_;
        lateFetch = lateFetch_;
        tapLatency = tapLatency_;
    }
    const auto deliver = [this, receivers, event] {
        for (auto id : receivers)
            loop_.post([this, id, event] { deliverToTap(id, event); });
    };
    // A latency holds back the posting itself in virtual time: an event entering at 2000 µs with
    // 500 µs of latency is posted to the loop when the clock passes 2500.
    if (tapLatency.count() == 0)
        deliver();
    else
        clock_.at(clock_.now() + tapLatency, deliver);
    if (!pasteInto) return;
    // A late paste with asOfShortcut captures the text now; with asOfFetch it takes what the
    // pasteboard holds when the time comes. If "a" is replaced by "b" in between, the first
    // inserts "a" and the second "b".
    if (pasteLatency.count() == 0)
        paste(*pasteInto);
    else
        clock_.at(clock_.now() + pasteLatency,
                  [this, element = *pasteInto,
                   meant = lateFetch == LateFetch::asOfShortcut
                               ? pasteboard_.plainText()
                               : std::nullopt] { paste(element, meant); });
}

void SimDesktop::paste(SimElementId element, std::optional<std::string> meant) {
    {
        std::lock_guard lock(mutex_);
        auto it = elements_.find(element);
        // The application may have quit before a late paste is due; then the pasteboard is not
        // asked at all.
        if (it == elements_.end()) return;
        // The fetch is made even if the text was captured earlier, so the pasteboard is asked at
        // this moment either way; the captured text then takes the place of the result.
        auto pasted = pasteboard_.fetchPlainText();
        if (meant) pasted = std::move(meant);
        if (!pasted) return;
        it->second.spec.text += *pasted;
    }
    // Sent after the lock is released, because enterStream() takes it again. Not being a key down,
    // this event edits no field and starts no further paste.
    enterStream(Event(EventType::pasteboardDataSent), reportsOwnEvents_);
}

bool SimDesktop::takesDirectText(SimElementId element) {
    std::lock_guard lock(mutex_);
    auto it = elements_.find(element);
    return it != elements_.end() && it->second.spec.takesDirectText &&
           it->second.spec.subrole != AccessibilityRole::secureTextFieldSubrole;
}

void SimDesktop::holdKeys() {
    std::lock_guard lock(mutex_);
    // Taps go on hearing held keys; only the effect on the fields waits.
    holdingKeys_ = true;
}

void SimDesktop::releaseHeldKeys() {
    std::vector<SimElementId> pastes;
    {
        std::lock_guard lock(mutex_);
        // Must be cleared first, or applyToFocusedElement() would queue each event again instead
        // of applying it.
        holdingKeys_ = false;
        // Held keys are applied in the order typed, but to the focus and layout of this moment,
        // not those at the time of typing.
        for (const Event& event : std::exchange(heldKeys_, {}))
            if (auto into = applyToFocusedElement(event)) pastes.push_back(*into);
    }
    // These run after the lock is released, since paste() takes it, and without the paste latency.
    for (SimElementId element : pastes)
        paste(element);
}

// Edits only when the field ends with `before`, which also keeps the offset below from
// underflowing: in "say brb", replacing "brb" with "hello" gives "say hello". An empty `before`
// matches every field, so the text is appended.
bool SimDesktop::replaceAtEnd(SimElementId element, const std::string& before,
                              const std::string& text) {
    std::lock_guard lock(mutex_);
    auto it = elements_.find(element);
    if (it == elements_.end()) return false;
    std::string& field = it->second.spec.text;
    if (!field.ends_with(before)) return false;
    field.replace(field.size() - before.size(), before.size(), text);
    return true;
}

void SimDesktop::deliverToTap(std::uint64_t id, const Event& event) {
    Callback callback;
    {
        std::lock_guard lock(mutex_);
        auto it = taps_.find(id);
        // Whether the tap is enabled is not checked here, because timeOutTaps() and breakTaps()
        // must still reach the taps they have just disabled.
        if (it == taps_.end()) return;
        callback = it->second.callback;
    }
    // The copy lets the callback remove its own tap while it runs.
    callback(event);
}

// The paste key is the one that gives "v" in the selected layout with command held. If another key
// gives it, the ANSI V key does not paste; if none does, the ANSI V key is used.
bool SimDesktop::isPasteKey(std::uint16_t keyCode) const {
    const auto& layout = sources_[selectedSource_].layout;
    if (!layout) return keyCode == KeyCode::v;
    if (isLowerOrUpperV(layout->translate(keyCode, ModifierState::command))) return true;
    // Layouts without a Latin "v" keep the shortcut on the ANSI V key.
    for (std::uint16_t k = 0; k < 128; ++k)
        if (isLowerOrUpperV(layout->translate(k, ModifierState::command))) return false;
    return keyCode == KeyCode::v;
}

// Edits the focused element's text for a typed key. For a paste shortcut it changes nothing and
// returns the element, since the caller has to release the mutex before it calls paste().
std::optional<SimElementId> SimDesktop::applyToFocusedElement(const Event& event) {
    if (event.type() != EventType::keyDown) return std::nullopt;
    if (holdingKeys_) {
        heldKeys_.push_back(event);
        return std::nullopt;
    }
    auto id = focusedElementLocked();
    if (!id) return std::nullopt;
    auto& spec = elements_.at(*id).spec;
    const auto flags = event.flags();
    if (flags & EventFlag::command) {
        // A terminal pastes with Ctrl+Shift+V; its Ctrl+V inserts the next key literally.
        const bool terminal = spec.role == AccessibilityRole::terminal;
        // Control or option rules a paste out. Shift is needed in a terminal and makes no
        // difference elsewhere, because isPasteKey() translates the key with command alone.
        if (!(flags & (EventFlag::control | EventFlag::option)) &&
            (!terminal || (flags & EventFlag::shift)) && isPasteKey(event.keyCode()))
            return id;
        return std::nullopt;
    }
    if (flags & EventFlag::control) return std::nullopt;
    // Text carried by the event takes precedence over its key code; backspace and the layout count
    // only when there is none.
    std::u16string units = event.unicodeString();
    if (units.empty()) {
        if (event.keyCode() == KeyCode::backspace) {
            eraseLast(spec.text, (flags & EventFlag::option) != 0);
            return std::nullopt;
        }
        const auto& layout = sources_[selectedSource_].layout;
        if (!layout) return std::nullopt;
        auto translated = layout->translate(event.keyCode(), modifierState(flags));
        if (!translated) return std::nullopt;
        units = *translated;
    }
    auto text = toUtf8(units);
    if (!text) return std::nullopt;
    // Return breaks the line in a text area and leaves other elements unchanged.
    if (*text == "\r") {
        if (spec.role == AccessibilityRole::textArea) spec.text += "\n";
        return std::nullopt;
    }
    // Tab and Escape are control characters, so they type nothing.
    if (isPrintable(*text)) spec.text += *text;
    return std::nullopt;
}

// Only taps that were enabled are told. Unlike those hit by breakTaps(), they can be switched on
// again with setTapEnabled().
void SimDesktop::timeOutTaps() {
    std::vector<std::uint64_t> disabled;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, tap] : taps_) {
            if (!tap.enabled) continue;
            tap.enabled = false;
            disabled.push_back(id);
        }
    }
    for (auto id : disabled)
        loop_.post([this, id] { deliverToTap(id, Event(EventType::tapDisabledByTimeout)); });
}

void SimDesktop::breakTaps() {
    std::vector<std::uint64_t> broken;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, tap] : taps_) {
            tap.enabled = false;
            // A dead tap ignores setTapEnabled(). Its notice is the same as after a timeout, so a
            // listener can tell the two apart only by isEnabled() staying false after an attempt
            // to enable it.
            tap.dead = true;
            broken.push_back(id);
        }
    }
    for (auto id : broken)
        loop_.post([this, id] { deliverToTap(id, Event(EventType::tapDisabledByTimeout)); });
}

std::size_t SimDesktop::tapCount() {
    std::lock_guard lock(mutex_);
    return taps_.size();
}

std::unique_ptr<EventTapHandle> SimDesktop::createListenOnlyTap(EventMask mask, Callback callback) {
    std::lock_guard lock(mutex_);
    // The permission is checked only at creation; withdrawing it later does not stop existing
    // taps.
    if (!inputMonitoringGranted_ || !callback) return nullptr;
    // Taps and the three kinds of observers draw on one counter, so no two of them share an id.
    auto id = nextId_++;
    taps_[id] = Tap{mask, std::move(callback), true};
    return std::make_unique<SimTapHandle>(*this, id);
}

void SimDesktop::setTapEnabled(std::uint64_t id, bool enabled) {
    std::lock_guard lock(mutex_);
    if (auto it = taps_.find(id); it != taps_.end() && !it->second.dead)
        it->second.enabled = enabled;
}

bool SimDesktop::isTapEnabled(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    auto it = taps_.find(id);
    return it != taps_.end() && it->second.enabled;
}

void SimDesktop::removeTap(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    taps_.erase(id);
}

// --- keyboard

void SimDesktop::addInputSource(SimInputSource source) {
    std::lock_guard lock(mutex_);
    sources_.push_back(std::move(source));
}

void SimDesktop::selectInputSource(const std::string& id) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        if (sources_[i].id != id) continue;
        // An explicit choice cancels a pending unannounced one, even when it names the source
        // already selected.
        unannouncedSource_.reset();
        if (i == selectedSource_) return;
        selectedSource_ = i;
        announceSelection();
        return;
    }
}

// Only notes the choice: the old source keeps translating keys until refreshSelection() puts the
// new one in force and tells the observers.
void SimDesktop::selectInputSourceUnannounced(const std::string& id) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < sources_.size(); ++i)
        if (sources_[i].id == id) unannouncedSource_ = i;
}

void SimDesktop::refreshSelection() {
    std::lock_guard lock(mutex_);
    ++selectionRefreshes_;
    if (!unannouncedSource_) return;
    const std::size_t chosen = *unannouncedSource_;
    unannouncedSource_.reset();
    if (chosen == selectedSource_) return;
    selectedSource_ = chosen;
    announceSelection();
}

int SimDesktop::selectionRefreshes() {
    std::lock_guard lock(mutex_);
    return selectionRefreshes_;
}

// The caller holds the mutex and has already changed selectedSource_, so a handler that asks for
// the source gets the new one.
void SimDesktop::announceSelection() {
    for (const auto& [observerId, handler] : sourceObservers_) {
        loop_.post([this, observerId = observerId] {
            std::function<void()> h;
            {
                std::lock_guard lock(mutex_);
                auto it = sourceObservers_.find(observerId);
                if (it == sourceObservers_.end()) return;
                h = it->second;
            }
            h();
        });
    }
}

std::string SimDesktop::selectedInputSourceID() {
    std::lock_guard lock(mutex_);
    return sources_[selectedSource_].id;
}

std::shared_ptr<const KeyboardLayout> SimDesktop::currentKeyboardLayout() {
    std::lock_guard lock(mutex_);
    return sources_[selectedSource_].layout;
}

std::optional<InputSourceType> SimDesktop::currentInputSourceType() {
    std::lock_guard lock(mutex_);
    return sources_[selectedSource_].type;
}

Subscription SimDesktop::observeSelectionChanges(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    auto id = nextId_++;
    sourceObservers_[id] = std::move(handler);
    // The cancel function captures the desktop, which must outlive the subscription.
    return Subscription([this, id] {
        std::lock_guard lock(mutex_);
        sourceObservers_.erase(id);
    });
}

// --- system state

void SimDesktop::setSecureInput(bool enabled) {
    std::lock_guard lock(mutex_);
    secureInput_ = enabled;
}

void SimDesktop::setAccessibilityTrusted(bool trusted) {
    std::lock_guard lock(mutex_);
    accessibilityTrusted_ = trusted;
}

void SimDesktop::setInputMonitoringGranted(bool granted) {
    std::lock_guard lock(mutex_);
    inputMonitoringGranted_ = granted;
}

int SimDesktop::accessibilityPrompts() {
    std::lock_guard lock(mutex_);
    return accessibilityPrompts_;
}

int SimDesktop::inputMonitoringRequests() {
    std::lock_guard lock(mutex_);
    return inputMonitoringRequests_;
}

std::chrono::milliseconds SimDesktop::messagingTimeout() {
    std::lock_guard lock(mutex_);
    return messagingTimeout_;
}

// --- Accessibility

void SimDesktop::setMessagingTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(mutex_);
    messagingTimeout_ = timeout;
}

std::optional<std::int32_t> SimDesktop::focusedApplicationProcessID() {
    std::lock_guard lock(mutex_);
    if (!accessibilityTrusted_) return std::nullopt;
    // During a lag this still names the former application, while frontmostApplication() already
    // gives the new one.
    return lagging_ ? lagging_->pid : frontmost_;
}

std::optional<AccessibilitySupport> SimDesktop::support() {
    std::lock_guard lock(mutex_);
    return accessibilitySupport_;
}

void SimDesktop::setAccessibilitySupport(std::optional<AccessibilitySupport> support) {
    std::lock_guard lock(mutex_);
    accessibilitySupport_ = support;
}

std::optional<FocusedElement> SimDesktop::focusedElement() {
    std::chrono::milliseconds wait{0};
    {
        std::lock_guard lock(mutex_);
        if (!accessibilityTrusted_ || !frontmost_) return std::nullopt;
        auto app = apps_.find(*frontmost_);
        if (app == apps_.end()) return std::nullopt;
        if (app->second.responsive) {
            auto id = focusedElementLocked();
            if (!id) return std::nullopt;
            const auto& spec = elements_.at(*id).spec;
            return FocusedElement{spec.role, spec.subrole};
        }
        wait = messagingTimeout_;
    }
    // An unresponsive application costs the whole messaging timeout in virtual time. The sleep
    // stays outside the lock because moving the clock can run delayed pastes, which take the
    // mutex.
    clock_.sleepFor(wait);
    return std::nullopt;
}

std::optional<Subscription> SimDesktop::observeFocusChanges(std::int32_t pid,
                                                            std::function<void()> handler) {
    std::chrono::milliseconds wait{0};
    {
        std::lock_guard lock(mutex_);
        auto app = apps_.find(pid);
        // An untold failure and an unresponsive application both give nullopt, but only the latter
        // uses up the timeout.
        if (!accessibilityTrusted_ || app == apps_.end() || !handler) return std::nullopt;
        if (app->second.responsive) {
            auto id = nextId_++;
            focusObservers_[id] = FocusObserver{pid, std::move(handler)};
            return Subscription([this, id] {
                std::lock_guard lock(mutex_);
                focusObservers_.erase(id);
            });
        }
        wait = messagingTimeout_;
    }
    clock_.sleepFor(wait);
    return std::nullopt;
}

// --- Workspace

std::optional<RunningApplication> SimDesktop::frontmostApplication() {
    std::lock_guard lock(mutex_);
    if (!frontmost_) return std::nullopt;
    auto app = apps_.find(*frontmost_);
    if (app == apps_.end()) return std::nullopt;
    return RunningApplication{*frontmost_, app->second.bundleID};
}

Subscription SimDesktop::observeActivations(
    std::function<void(const std::optional<RunningApplication>&)> handler) {
    std::lock_guard lock(mutex_);
    auto id = nextId_++;
    // The handler is not told which application is in front now; it first hears of the next switch
    // made by activate().
    activationObservers_[id] = std::move(handler);
    return Subscription([this, id] {
        std::lock_guard lock(mutex_);
        activationObservers_.erase(id);
    });
}

// --- Permissions and secure input

bool SimDesktop::accessibilityGranted(bool prompt) {
    std::lock_guard lock(mutex_);
    // Prompting is only counted and does not change the answer.
    if (prompt) ++accessibilityPrompts_;
    return accessibilityTrusted_;
}

bool SimDesktop::inputMonitoringGranted() {
    std::lock_guard lock(mutex_);
    return inputMonitoringGranted_;
}

bool SimDesktop::requestInputMonitoring() {
    std::lock_guard lock(mutex_);
    ++inputMonitoringRequests_;
    return inputMonitoringGranted_;
}

// The same flag makes enterStream() withhold keyboard events from the taps.
bool SimDesktop::isEnabled() {
    std::lock_guard lock(mutex_);
    return secureInput_;
}

} // namespace Platform
