#include "app/expander_controller.h"

#include "app/error_message.h"
#include "app/free_memory.h"
#include "app/log.h"
#include "bridge/direct_replacement.h"
#include "bridge/focus_probe.h"
#include "bridge/keys_injector.h"
#include "bridge/ordered_typing.h"
#include "bridge/permission_queries.h"
#include "bridge/relauncher.h"
#include "bridge/secure_input_query.h"
#include "bridge/synthetic_events.h"
#include "core/engine/injection_planner.h"
#include "core/engine/variable_renderer.h"
#include "core/guard/injection_guard.h"
#include "core/text/grapheme.h"
#include "core/text/language.h"

#include <algorithm>
#include <unistd.h>

namespace App {

using namespace Core;
using Bridge::OrderedTyping;

ControllerEnvironment ControllerEnvironment::forServices(Platform::Services services) {
    ControllerEnvironment env;
    env.services = services;
    env.log = [](std::string_view message) { App::log(message); };
    env.now = [] { return std::chrono::system_clock::now(); };
    env.ownProcessID = static_cast<std::int32_t>(::getpid());
    return env;
}

std::shared_ptr<ExpanderController> ExpanderController::create(ConfigStore store,
                                                               ControllerEnvironment env) {
    return std::shared_ptr<ExpanderController>(
        new ExpanderController(std::move(store), std::move(env)));
}

ExpanderController::ExpanderController(ConfigStore store, ControllerEnvironment env)
    : env_(std::move(env)), services_(env_.services), store_(std::move(store)),
      translator_(*services_.inputSources), frontmost_(*services_.workspace),
      focusWatcher_(*services_.accessibility), policy_(Config().policy(std::nullopt)),
      echoing_(*services_.eventPoster, *services_.eventTaps,
               [this] {
                   // The log belongs to the main thread; keys are posted on the work queue.
                   // Not waited for: the loop runs tasks in order, so every later read of
                   // the log through it sees this press, and a busy loop does not hold up
                   // the next one.
                   if (services_.mainLoop->isMainThread())
                       tapLog_.addOurKey();
                   else
                       services_.mainLoop->post([this] { tapLog_.addOurKey(); });
               }),
      poster_(echoing_),
      clipboard_(*services_.pasteboard, *services_.mainLoop, poster_, *services_.clock) {
    if (services_.primarySelection)
        primary_ = std::make_unique<Bridge::ClipboardInjector>(
            *services_.primarySelection, *services_.mainLoop, poster_, *services_.clock);
}

ExpanderController::~ExpanderController() = default;

void ExpanderController::submit(std::function<void(ExpanderController&)> block) {
    work_.async([self = shared_from_this(), block = std::move(block)]() mutable {
        block(*self);
        releaseOnMainLoop(std::move(self));
    });
}

// Main-thread objects (tap, watchers, timer) must die on the main thread, so a reference a
// block held is handed back there instead of possibly being the last one dropped here.
void ExpanderController::releaseOnMainLoop(std::shared_ptr<ExpanderController> self) {
    Platform::MainLoop* loop = self->services_.mainLoop;
    loop->post([keep = std::move(self)] {});
}

// --- work queue

void ExpanderController::process(const InputEvent& event, std::optional<std::uint64_t> tapNumber) {
    // Only an expansion of this event or a later one reads the log, from after its event.
    if (tapNumber) tapLog_.keepFrom(*tapNumber + 1);
    if (keysOut_ && tapNumber) {
        // Until every key of ours is back, a key of the user's may have landed among them.
        const std::uint64_t echoes = tapLog_.echoes();
        if (echoes >= keysPosted_) {
            keysOut_ = false;
            unknownBefore_ = std::max(unknownBefore_, tapLog_.lastEcho() + 1);
        } else if (services_.clock->now() - lostAt_ > std::chrono::seconds(5)) {
            // Never coming back (the tap lost them): counted as gone.
            keysPosted_ = echoes;
            keysOut_ = false;
            unknownBefore_ = std::max(unknownBefore_, *tapNumber + 1);
        } else {
            unknownBefore_ = std::max(unknownBefore_, *tapNumber + 1);
        }
    }
    if (tapNumber && *tapNumber < unknownBefore_) {
        engine_.handle(InputEvent::reset());
        return;
    }
    const bool allowed = !quitting_.load(std::memory_order_relaxed) && config_.settings.enabled &&
                         !paused_ && !secureInput_ && policy_.expansionEnabled &&
                         (config_.settings.expandWhenIMEActive || !imeActive_);
    if (!allowed) {
        engine_.handle(InputEvent::reset());
        return;
    }
    if (std::optional<Match> match = engine_.handle(event)) expand(*match, tapNumber);
}

// The state last heard of may be stale: Fcitx5 switches to an input method without a word.
// What is in force now decides.
bool ExpanderController::inputMethodHoldsExpansion() {
    if (config_.settings.expandWhenIMEActive) return false;
    bool active = imeActive_;
    services_.mainLoop->callSync([this, &active] {
        translator_.refreshInputSource();
        active = translator_.isIMEActive();
    });
    imeActive_ = active;
    return active;
}

ExpanderController::FocusOrigin ExpanderController::focusOrigin(const FocusSnapshot& focus) {
    FocusOrigin origin;
    origin.windows = services_.accessibility->windowFocus();
    origin.processID = focus.processID;
    return origin;
}

// The input focus moves at once and the window manager's active window later: both must
// still name the trigger's window.
bool ExpanderController::windowsStay(const FocusOrigin& origin) {
    return services_.accessibility->windowFocus() == origin.windows;
}

bool ExpanderController::canInjectSince(const FocusOrigin& origin) {
    const FocusSnapshot now =
        Bridge::FocusProbe::snapshot(*services_.accessibility, *services_.secureInput);
    return InjectionGuard::canInject(now, origin.processID) && windowsStay(origin);
}

namespace {

std::string clipboardNotSaved(Platform::SnapshotFailure why) {
    switch (why) {
    case Platform::SnapshotFailure::tooLarge:
        return localized("The clipboard holds too much to save; typed the replacement instead",
                         "剪貼簿內容過大無法儲存，改為逐字輸入替換文字");
    case Platform::SnapshotFailure::unreadable:
        return localized("The application holding the clipboard lists its contents wrongly; "
                         "typed the replacement instead",
                         "持有剪貼簿的應用程式列出的內容格式有誤，改為逐字輸入替換文字");
    case Platform::SnapshotFailure::ownerGone:
        return localized("The application holding the clipboard went away while it was being "
                         "saved; typed the replacement instead",
                         "持有剪貼簿的應用程式在儲存途中消失，改為逐字輸入替換文字");
    case Platform::SnapshotFailure::timedOut:
        break;
    }
    return localized("The application holding the clipboard did not hand it over in time; "
                     "typed the replacement instead",
                     "持有剪貼簿的應用程式未及時交出內容，改為逐字輸入替換文字");
}

std::string focusMovedMessage() {
    return localized("Focus moved before pasting; expansion cancelled",
                     "貼上前焦點已移動，取消展開");
}

std::string focusMovingMessage() {
    return localized("Focus was moving when the trigger was typed; left it as typed",
                     "輸入觸發字時焦點正在移動，觸發字保留原樣");
}

std::string focusMovedWhileTypingMessage() {
    return localized("Focus moved while the replacement was typed; stopped typing",
                     "輸入替換文字時焦點已移動，停止輸入");
}

std::string triggerNotRetypedMessage() {
    return localized("Focus moved after the trigger was erased; it could not be typed back",
                     "觸發字刪除後焦點已移動，無法重新輸入觸發字");
}

std::string stoppedShortMessage() {
    return localized("A key that may move the caret came before the expansion was done; what it "
                     "had erased of the text after the trigger was not typed back",
                     "展開完成前出現可能移動游標的按鍵，觸發字之後已刪除的文字未重新輸入");
}

std::string triggerNotRetypedMessage(const OrderedTyping& typing) {
    if (typing.caretMoved())
        return localized("A key that may move the caret came after the trigger was erased; it "
                         "could not be typed back",
                         "觸發字刪除後出現可能移動游標的按鍵，無法重新輸入觸發字");
    return localized("Could not follow where the keys landed after the trigger was erased; it "
                     "could not be typed back",
                     "觸發字刪除後無法追蹤按鍵的落點，無法重新輸入觸發字");
}

// Every key the expansion posts asks first whether the focus is still the trigger's.
class BoundPoster {
public:
    BoundPoster(Bridge::FocusBoundPoster& poster, std::function<bool()> focusStays,
                std::optional<Platform::WindowFocus> expected)
        : poster_(poster) {
        poster_.bind(std::move(focusStays), expected);
    }
    ~BoundPoster() { poster_.release(); }
    BoundPoster(const BoundPoster&) = delete;
    BoundPoster& operator=(const BoundPoster&) = delete;

private:
    Bridge::FocusBoundPoster& poster_;
};

std::string noAccessibilityBusMessage() {
    return localized("No accessibility bus on this desktop: password fields, lists and "
                     "buttons cannot be recognised, so triggers expand in them too",
                     "此桌面沒有輔助使用匯流排：無法辨識密碼欄、清單與按鈕，"
                     "觸發字在其中也會展開");
}

std::string terminalTypingMessage() {
    return localized("Typing this replacement into a terminal would run a command; "
                     "expansion cancelled",
                     "在終端機逐字輸入此替換文字會執行指令，取消展開");
}

std::string notSavedInTerminalMessage() {
    return localized("The clipboard could not be saved, and typing this replacement into a "
                     "terminal would run a command; expansion cancelled",
                     "無法儲存剪貼簿，而在終端機逐字輸入此替換文字會執行指令，取消展開");
}

std::string lostTrackMessage() {
    return localized("Could not follow where the keys landed; triggers typed meanwhile are left "
                     "as typed",
                     "無法追蹤按鍵的落點，期間輸入的觸發字保留原樣");
}

std::string leftBehindMessage() {
    return localized("Typing ran far ahead of the expansions; triggers are left as typed until "
                     "they catch up",
                     "輸入遠遠超前展開，追上之前觸發字保留原樣");
}

// At least: each Backspace is followed by its pause.
std::chrono::microseconds erasingTakes(const Match& match) {
    return Bridge::SyntheticEvents::keyPressPause * std::max<std::int64_t>(match.deleteCount, 0);
}

std::string shuttingDownMessage() {
    return localized("Shutting down; expansion cancelled", "程式正在結束，取消展開");
}

} // namespace

ExpanderController::PastePlan ExpanderController::pastePlan(const FocusSnapshot& focus) {
    const bool terminal =
        policy_.terminal || focus.focusedRole == Platform::AccessibilityRole::terminal;
    const PasteShortcut shortcut = policy_.pasteShortcutFor(terminal);
    // Shift+Insert pastes the primary selection where the desktop has one (xterm, urxvt);
    // elsewhere (GTK, Qt) it pastes the clipboard.
    Bridge::ClipboardInjector* injector =
        shortcut == PasteShortcut::shiftInsert && primary_ ? primary_.get() : &clipboard_;
    return {injector, Bridge::PasteKeys::of(shortcut, pasteKeyCode_), terminal};
}

void ExpanderController::expand(const Match& match, std::optional<std::uint64_t> tapNumber) {
    using Bridge::PasteResult;
    if (inputMethodHoldsExpansion()) {
        engine_.handle(InputEvent::reset());
        return;
    }
    const Snippet& snippet = match.snippet();
    const std::string text =
        VariableRenderer::render(snippet.replace, env_.now(), VariableRenderer::currentTimeZone(),
                                 VariableRenderer::currentLocale());
    InjectionMode mode = InjectionPlanner::mode(text, snippet.mode.value_or(policy_.mode),
                                                config_.settings.keysMaxLength);

    const FocusSnapshot focus =
        Bridge::FocusProbe::snapshot(*services_.accessibility, *services_.secureInput);
    const FocusOrigin origin = focusOrigin(focus);
    const PastePlan plan = pastePlan(focus);
    // Keys typed while the focus moves may have gone to either window, and the focus read now
    // is not the trigger's once a move was heard of after its last key.
    const bool movedSince =
        focusMovesAtEvent_ && *focusMovesAtEvent_ != focusMoves_.load(std::memory_order_relaxed);
    if ((origin.windows && !origin.windows->settled) || movedSince) {
        env_.log(focusMovingMessage());
        return;
    }
    if (services_.textField && InjectionPlanner::mayType(text, plan.terminal) &&
        canInjectSince(origin) && replaceDirectly(match, tapNumber, text))
        return;
    const BoundPoster bound(
        poster_, [this, &origin] { return windowsStay(origin); }, origin.windows);

    // The user's clipboard is saved whole before anything is erased; when it cannot be, the
    // replacement is typed and the clipboard's owner left alone.
    std::optional<Bridge::ClipboardInjector::Saved> saved;
    const bool saving = mode == InjectionMode::clipboard && !text.empty();
    if (saving) {
        saved = plan.injector->save();
        if (saved->loopStopped) {
            env_.log(shuttingDownMessage());
            return;
        }
        if (saved->contents.failure) {
            const Platform::SnapshotFailure why = *saved->contents.failure;
            saved.reset();
            mode = InjectionMode::keys;
            if (!InjectionPlanner::mayType(text, plan.terminal)) {
                env_.log(notSavedInTerminalMessage());
                return; // nothing is erased yet: the trigger stays as typed
            }
            env_.log(clipboardNotSaved(why));
        }
    }
    // Nothing is erased yet: the trigger stays as typed.
    if (mode == InjectionMode::keys && !InjectionPlanner::mayType(text, plan.terminal)) {
        env_.log(terminalTypingMessage());
        return;
    }
    // With no clipboard saved and no text field asked, nothing has waited since the focus was
    // read above, so it is not read again here; it is, as ever, right before the first erase.
    const bool focusJustRead = !saving && !services_.textField;
    if (focusJustRead ? !InjectionGuard::canInject(focus, origin.processID)
                      : !canInjectSince(origin))
        return;
    if (tapNumber) {
        insertInOrder(match, *tapNumber, text, origin, plan, std::move(saved));
        return;
    }

    bool erased = false;
    const auto erase = [&] {
        Bridge::SyntheticEvents::postBackspaces(poster_, *services_.clock, match.deleteCount);
        erased = true;
    };
    PasteResult result = PasteResult::notSaved;
    if (saved && !text.empty())
        result = plan.injector->inject(
            std::move(*saved), text, plan.keys, policy_.prePasteDelayMs, policy_.restoreDelayMs,
            [&] {
                if (!canInjectSince(origin)) return false;
                erase();
                return !poster_.focusLeft();
            },
            {}, erasingTakes(match));
    if (result != PasteResult::changed && result != PasteResult::notSaved) {
        logPasteResult(result);
        if (erased && result != PasteResult::pasted) env_.log(triggerNotRetypedMessage());
        return;
    }
    if (!InjectionPlanner::mayType(text, plan.terminal)) {
        // The user copied meanwhile and the paste did not happen: the trigger comes back.
        env_.log(terminalTypingMessage());
        if (erased && canInjectSince(origin))
            Bridge::KeysInjector::inject(poster_, *services_.clock, snippet.trigger);
        return;
    }
    // Keys mode, chosen or as the clipboard's stand-in (nothing of the clipboard touched).
    if (!canInjectSince(origin)) {
        env_.log(focusMovedMessage());
        return;
    }
    if (!erased) erase();
    if (text.empty()) return;
    Bridge::KeysInjector::inject(poster_, *services_.clock, text);
    if (poster_.focusLeft()) env_.log(focusMovedWhileTypingMessage());
}

// No Backspace for the user's keys to overtake, no clipboard: the keys they typed after the
// trigger stand after it already and go with it; those they type meanwhile the field holds
// until the replacement is in.
bool ExpanderController::replaceDirectly(const Match& match, std::optional<std::uint64_t> tapNumber,
                                         const std::string& text) {
    using Bridge::DirectReplacement::Outcome;
    using Bridge::DirectReplacement::Request;
    if (!beginErasing()) return true; // quitting: the trigger stays as typed
    const std::uint64_t keysPosted = keysPosted_;
    const auto request = [&]() -> std::optional<Request> {
        const std::string trigger(match.snippet().trigger);
        if (!tapNumber) return Request{trigger, text};
        // A key of ours still on its way, or one of the user's that moved the caret: the text
        // before the caret is not known here; the planner's way sorts it out.
        const std::optional<std::string> after = tapLog_.charactersAfter(*tapNumber);
        if (!after || tapLog_.echoes() < keysPosted) return std::nullopt;
        return Request{trigger + *after, text + *after};
    };
    const Outcome outcome = Bridge::DirectReplacement::replace(
        *services_.textField, *services_.mainLoop, *services_.clock, request);
    mustFinish_.store(false);
    switch (outcome) {
    case Outcome::replaced:
        return true;
    case Outcome::unknown:
        // The replacement may still come: typing it again could double it.
        loseTrack();
        return true;
    case Outcome::notAsked:
    case Outcome::failed:
        break;
    }
    return false;
}

// Keys typed after the trigger have reached the application already, and more may come
// while we work: each lands where the tap says it did, and is erased and typed again after
// the replacement when that is the wrong place. They still wait on this queue, so a trigger
// completed among them fires afterwards.
void ExpanderController::insertInOrder(const Match& match, std::uint64_t tapNumber,
                                       const std::string& text, const FocusOrigin& origin,
                                       const PastePlan& plan,
                                       std::optional<Bridge::ClipboardInjector::Saved> saved) {
    OrderedTyping typing(*services_.mainLoop, poster_, *services_.clock, tapLog_, tapNumber,
                         static_cast<std::size_t>(match.deleteCount), keysPosted_);
    // Nothing will say when an application took a paste: taken where its shortcut went.
    if (!services_.eventTaps->reportsOwnEvents()) typing.takePastesAtShortcut();
    typing.endWhenRefused([this] { return poster_.focusLeft(); });
    switch (typing.begin(leftBehind_)) {
    case OrderedTyping::Refusal::none:
        if (!typing.farBehind()) leftBehind_ = false;
        break;
    case OrderedTyping::Refusal::caretMoved: // the user moved on: the trigger stays as typed
        return;
    case OrderedTyping::Refusal::unknown:
        sayTriggerLeft(lostTrackMessage());
        return;
    case OrderedTyping::Refusal::behind:
        leftBehind_ = true;
        sayTriggerLeft(leftBehindMessage());
        return;
    }
    std::vector<std::string> replacement;
    for (std::string_view c : splitGraphemes(text))
        replacement.emplace_back(c);
    std::vector<std::string> trigger;
    for (std::string_view c : splitGraphemes(match.snippet().trigger))
        trigger.emplace_back(c);
    const auto asTyped = [&](const std::vector<std::string>& typed) {
        std::vector<std::string> wanted = trigger;
        wanted.insert(wanted.end(), typed.begin(), typed.end());
        return wanted;
    };
    const auto cleared = [](const std::vector<std::string>&) { return std::vector<std::string>{}; };
    const auto replaced = [&](const std::vector<std::string>& typed) {
        std::vector<std::string> wanted = replacement;
        wanted.insert(wanted.end(), typed.begin(), typed.end());
        return wanted;
    };
    bool retyping = false; // what was erased is being typed back; said there when it is not
    const auto place = [&] {
        if (!saved || text.empty()) {
            // Keys mode. Nothing is erased yet, so a moved focus leaves everything as it was.
            if (!text.empty() && !canInjectSince(origin)) {
                env_.log(focusMovedMessage());
                return;
            }
            if (!beginErasing()) return;
            // Keys the user typed in the window switched to also stop the typing here.
            const bool whole = typing.settle(replaced);
            mustFinish_.store(false);
            if (poster_.focusLeft() || (!whole && !windowsStay(origin)))
                env_.log(focusMovedWhileTypingMessage());
            return;
        }
        // Nothing of the user's may stand where the paste goes; it is typed again after it. It
        // is erased only once the clipboard is ready and the focus is seen where it was, at the
        // end of the pre-paste wait right before the shortcut, so that a focus moving
        // meanwhile finds the user's text whole.
        bool erasing = false;
        bool focusKept = true;
        const Bridge::PasteResult result = plan.injector->inject(
            std::move(*saved), text, plan.keys, policy_.prePasteDelayMs, policy_.restoreDelayMs,
            [&] {
                focusKept = canInjectSince(origin);
                if (!focusKept || !beginErasing()) return false;
                erasing = true;
                // Pasted only where the text is known to stand cleared.
                if (!typing.settle(cleared) || poster_.focusLeft()) return false;
                // The user's characters erased for the paste go in with it: typed back
                // after it, a focus moving meanwhile would take them to another window.
                // (They are printable: control keys never count as typed characters.)
                plan.injector->appendToPaste(typing.typedText());
                return true;
            },
            [this] { mustFinish_.store(false); }, erasingTakes(match));
        if (result == Bridge::PasteResult::pasted) {
            typing.notePaste(plan.injector->pastedText(), plan.injector->fetchOutstanding());
            typing.settle(replaced);
            return;
        }
        if (result == Bridge::PasteResult::changed &&
            !InjectionPlanner::mayType(text, plan.terminal)) {
            env_.log(terminalTypingMessage());
        } else if (result == Bridge::PasteResult::changed && canInjectSince(origin)) {
            // The user copied something meanwhile: the clipboard is theirs; typed instead.
            typing.settle(replaced);
            return;
        }
        // What was erased of the user's, the trigger included, comes back.
        if (erasing && result == Bridge::PasteResult::focusMoved && focusKept &&
            !poster_.focusLeft()) {
            // Our erasing could not settle (a key of the user's that may move the caret came
            // amid it): the focus did not move.
            retyping = true;
            if (!typing.settle(asTyped) && typing.keysPosted() > 0)
                env_.log(triggerNotRetypedMessage(typing));
            return;
        }
        logPasteResult(result);
        retyping = erasing;
        if (erasing) retypeErased(typing, origin, asTyped);
    };
    place();
    mustFinish_.store(false);
    if (typing.stoppedShort() && !retyping) env_.log(stoppedShortMessage());
    // The triggers in what it typed again come next, as far behind.
    if (typing.typedAfter() > OrderedTyping::maxBehind) leftBehind_ = true;
    keysPosted_ += typing.keysPosted();
    if (typing.lost())
        loseTrack();
    else if (typing.keysPosted() > 0)
        leftSaid_ = false;
}

void ExpanderController::retypeErased(
    OrderedTyping& typing, const FocusOrigin& origin,
    const std::function<std::vector<std::string>(const std::vector<std::string>&)>& asTyped) {
    // Typed anywhere else, the trigger would be the user's text in the wrong place.
    if (!poster_.focusLeft() && canInjectSince(origin)) {
        if (!typing.settle(asTyped) && typing.keysPosted() > 0)
            env_.log(triggerNotRetypedMessage(typing));
    } else {
        env_.log(triggerNotRetypedMessage());
    }
}

void ExpanderController::loseTrack() {
    engine_.handle(InputEvent::reset());
    keysOut_ = true;
    lostAt_ = services_.clock->now();
    std::uint64_t next = 0;
    services_.mainLoop->callSync([&] { next = tapLog_.next(); });
    unknownBefore_ = std::max(unknownBefore_, next);
    sayTriggerLeft(lostTrackMessage());
}

// Once for a stretch of triggers left behind, not once for each.
void ExpanderController::sayTriggerLeft(std::string message) {
    if (leftSaid_) return;
    leftSaid_ = true;
    env_.log(message);
}

void ExpanderController::logPasteResult(Bridge::PasteResult result) {
    switch (result) {
    case Bridge::PasteResult::pasted:
    case Bridge::PasteResult::changed:
    case Bridge::PasteResult::notSaved:
        break;
    case Bridge::PasteResult::focusMoved:
        env_.log(focusMovedMessage());
        break;
    case Bridge::PasteResult::notWritten:
        env_.log(localized("Could not put the text on the clipboard; expansion cancelled",
                           "無法把文字放上剪貼簿，取消展開"));
        break;
    case Bridge::PasteResult::loopStopped:
        env_.log(shuttingDownMessage());
        break;
    }
}

// --- main thread

void ExpanderController::quit(std::function<void()> terminate) {
    // Either this sees the expansion's mark or the expansion sees the quit (beginErasing).
    if (quitting_.exchange(true) || !mustFinish_.load()) {
        if (terminate) terminate();
        return;
    }
    auto once = std::make_shared<std::function<void()>>(std::move(terminate));
    auto fire = [once] {
        if (auto f = std::exchange(*once, {})) f();
    };
    quitTimer_ = services_.mainLoop->addRepeatingTimer(quitWait, fire);
    quitPoll_ = services_.mainLoop->addRepeatingTimer(std::chrono::milliseconds(5), [this, fire] {
        if (!mustFinish_.load()) fire();
    });
}

bool ExpanderController::beginErasing() {
    mustFinish_.store(true);
    if (!quitting_.load()) return true;
    mustFinish_.store(false);
    return false;
}

void ExpanderController::setPaused(bool paused) {
    updateStatus([&](ExpanderStatus& s) { s.paused = paused; });
    submit([paused](ExpanderController& c) {
        c.paused_ = paused;
        c.engine_.handle(InputEvent::reset());
    });
}

void ExpanderController::start() {
    reloadConfig();

    std::weak_ptr<ExpanderController> weak = weak_from_this();
    tap_ = std::make_unique<Bridge::EventTap>(*services_.eventTaps, translator_);
    tap_->onEvent = [weak](const InputEvent& event) {
        // Nothing but the hand-over happens here, so the tap is never held up.
        if (auto self = weak.lock()) {
            const std::uint64_t number = self->tapLog_.addUser(event);
            const std::uint64_t moves = self->focusMoves_.load(std::memory_order_relaxed);
            self->work_.async([weak, event, number, moves] {
                if (auto c = weak.lock()) {
                    c->focusMovesAtEvent_ = moves;
                    c->process(event, number);
                    c->focusMovesAtEvent_.reset();
                    releaseOnMainLoop(std::move(c));
                }
            });
        }
    };
    tap_->onOwnKeyDown = [weak] {
        if (auto self = weak.lock()) self->tapLog_.addOurKey();
    };
    tap_->onOwnKeyDropped = [weak] {
        if (auto self = weak.lock()) self->tapLog_.addOurKeyDropped();
    };
    tap_->onOwnPasteTaken = [weak] {
        if (auto self = weak.lock()) self->tapLog_.addOurPaste();
    };
    frontmost_.onChange = [weak](const std::optional<std::string>& bundleID) {
        if (auto self = weak.lock()) self->frontmostChanged(bundleID);
    };
    translator_.onInputSourceChanged = [weak] {
        if (auto self = weak.lock()) self->inputSourceChanged();
    };
    focusWatcher_.onFocusChanged = [weak] {
        if (auto self = weak.lock()) {
            self->focusMoves_.fetch_add(1, std::memory_order_relaxed);
            // Fcitx5 keeps a state per field and announces no switch.
            self->translator_.refreshInputSource();
            self->submit([](ExpanderController& c) { c.engine_.handle(InputEvent::reset()); });
        }
    };

    frontmostChanged(frontmost_.bundleID());
    inputSourceChanged();
    Bridge::Permissions::accessibilityGranted(*services_.permissions, true);
    if (!Bridge::Permissions::inputMonitoringGranted(*services_.permissions))
        Bridge::Permissions::requestInputMonitoring(*services_.permissions);
    poll();
    if (!status_.missingPermissions.empty() && !services_.texts.permissionsGuidance.empty())
        env_.log(services_.texts.permissionsGuidance);
    logAccessibilitySupport();
    pollTimer_ = services_.mainLoop->addRepeatingTimer(std::chrono::seconds(1), [weak] {
        if (auto self = weak.lock()) self->poll();
    });
}

// Said once, so that a user knows why a password field may still get an expansion.
void ExpanderController::logAccessibilitySupport() {
    const std::optional<Platform::AccessibilitySupport> support =
        services_.accessibility->support();
    if (!support) return;
    busReachable_ = support->busReachable;
    if (!support->busReachable)
        env_.log(noAccessibilityBusMessage());
    else if (support->toolkitsEnabled == false)
        env_.log(localized("The desktop's accessibility switch is off: password fields of Qt and "
                           "Chromium-based applications cannot be recognised (see README)",
                           "桌面的輔助使用開關未開啟：無法辨識 Qt 與 Chromium 類應用程式的密碼欄"
                           "（見 README）"));
}

void ExpanderController::pointFocusWatcherAtFrontmost() {
    const std::optional<std::int32_t> pid = frontmost_.processID();
    if (!pid || *pid == env_.ownProcessID)
        focusWatcher_.stop();
    else
        focusWatcher_.watch(*pid);
}

void ExpanderController::frontmostChanged(const std::optional<std::string>& bundleID) {
    focusMoves_.fetch_add(1, std::memory_order_relaxed);
    pointFocusWatcherAtFrontmost();
    submit([bundleID](ExpanderController& c) {
        c.policy_ =
            c.config_.policy(bundleID ? std::optional<std::string_view>(*bundleID) : std::nullopt);
        c.engine_.handle(InputEvent::reset());
    });
}

void ExpanderController::inputSourceChanged() {
    const bool imeActive = translator_.isIMEActive();
    const std::uint16_t pasteKeyCode = translator_.pasteKeyCode();
    submit([imeActive, pasteKeyCode](ExpanderController& c) {
        c.imeActive_ = imeActive;
        c.pasteKeyCode_ = pasteKeyCode;
        c.engine_.handle(InputEvent::reset());
    });
}

void ExpanderController::poll() {
    const bool acc = Bridge::Permissions::accessibilityGranted(*services_.permissions, false);
    const bool im = Bridge::Permissions::inputMonitoringGranted(*services_.permissions);
    const std::optional<PermissionState> previous = lastPermissions_;
    const PermissionState current{acc, im};
    lastPermissions_ = current;
    if (previous && current.needsRestart(*previous)) restartToApplyPermissions();

    std::vector<std::string> missing;
    if (!acc)
        missing.push_back(localized("Accessibility", "輔助使用"));
    else if (!previous || !previous->accessibility)
        pointFocusWatcherAtFrontmost();
    if (!im) missing.push_back(localized("Input Monitoring", "輸入監控"));
    updateStatus([&](ExpanderStatus& s) { s.missingPermissions = missing; });

    if (!tap_) tap_ = std::make_unique<Bridge::EventTap>(*services_.eventTaps, translator_);
    if (im && !tap_->isRunning() && tap_->start())
        env_.log(localized("Started listening to the keyboard", "已開始監聽鍵盤"));
    updateStatus([&](ExpanderStatus& s) { s.listening = tap_->isRunning(); });

    // The accessibility bus may go away and come back (a session manager restarts it).
    if (busReachable_) {
        const std::optional<Platform::AccessibilitySupport> support =
            services_.accessibility->support();
        const bool reachable = support && support->busReachable;
        if (*busReachable_ && !reachable) env_.log(noAccessibilityBusMessage());
        busReachable_ = reachable;
    }

    // A silent switch back to a layout (Fcitx5) is heard of here; keys are dropped until then.
    if (translator_.isIMEActive()) translator_.refreshInputSource();

    const bool secure = Bridge::SecureInput::isEnabled(*services_.secureInput);
    const std::chrono::microseconds now = services_.clock->now();
    if (secure != secureInputSeen_) {
        secureInputSeen_ = secure;
        secureInputSince_ = now;
        submit([secure](ExpanderController& c) {
            c.secureInput_ = secure;
            c.engine_.handle(InputEvent::reset());
        });
    }
    // Every menu and Alt-Tab grabs the keyboard for a moment: that pauses, silently. Only one
    // that lasts (a screen locker, a password prompt) is worth the icon and the log.
    const bool lasting = secure && now - secureInputSince_ >= kLastingSecureInput;
    if (lasting == status_.secureInput) return;
    updateStatus([&](ExpanderStatus& s) { s.secureInput = lasting; });
    env_.log(lasting ? localized("Secure Input turned on; pausing expansion",
                                 "偵測到安全輸入（Secure Input）開啟，暫停展開")
                     : localized("Secure Input turned off; resuming expansion",
                                 "安全輸入已關閉，恢復展開"));
}

void ExpanderController::restartToApplyPermissions() {
    env_.log(
        localized("Permissions granted; restarting to apply them", "已取得權限，重新啟動以套用"));
    if (Bridge::Relauncher::relaunch(*services_.process, *services_.mainLoop)) return;
    updateStatus([](ExpanderStatus& s) { s.restartRequired = true; });
}

void ExpanderController::reloadConfig() {
    Config loaded;
    try {
        if (store_.createDefaultIfMissing()) {
            const std::string path = store_.displayPath();
            env_.log(localized("Created default config file " + path, "已建立預設設定檔 " + path));
        }
        loaded = store_.load();
    } catch (const std::exception& e) {
        const std::string message =
            localized("Config file has errors; keeping the previous one: " + errorMessage(e),
                      "設定檔有誤，沿用前一份：" + errorMessage(e));
        updateStatus([&](ExpanderStatus& s) { s.configProblem = message; });
        env_.log(message);
        return;
    }

    for (const std::string& warning : loaded.warnings)
        env_.log(localized("Config warning: " + warning, "設定警告：" + warning));
    updateStatus([&](ExpanderStatus& s) {
        s.configProblem =
            loaded.warnings.empty() ? std::nullopt : std::optional<std::string>(loaded.warnings[0]);
    });
    updateStatus([&](ExpanderStatus& s) { s.enabledInConfig = loaded.settings.enabled; });
    updateStatus([&](ExpanderStatus& s) {
        s.snippetCount = static_cast<std::int64_t>(loaded.snippets.size());
    });
    const std::optional<std::string> bundleID = frontmost_.bundleID();
    const std::string count = std::to_string(loaded.snippets.size());
    // The engine is built here, off the work queue, so a reload never stalls typing; only
    // the hand-over happens there. It keeps the one copy of the snippets; the warnings have
    // been said.
    auto engine = std::make_shared<ExpansionEngine>(
        std::make_shared<const std::vector<Snippet>>(std::move(loaded.snippets)));
    loaded.warnings = {};
    auto config = std::make_shared<Config>(std::move(loaded));
    submit([config, engine, bundleID](ExpanderController& c) {
        c.config_ = std::move(*config);
        c.engine_ = std::move(*engine);
        c.policy_ =
            c.config_.policy(bundleID ? std::optional<std::string_view>(*bundleID) : std::nullopt);
        // The previous configuration and the parse are over.
        returnFreeMemory();
    });
    env_.log(
        localized("Loaded config: " + count + " snippets", "已載入設定：" + count + " 則片段"));
}

} // namespace App
