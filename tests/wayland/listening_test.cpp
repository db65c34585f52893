/*
 * Supplies the shared steps of the Wayland listening tests: waiting for a free input method,
 * opening a listener, acting while the loop runs, and turning recorded events back into text. The
 * listener's notes and events collect in the fixture's own lists.
 */
#include "tests/wayland/listening_test.h"

#include "core/text/language.h"
#include "platform/wayland/wayland_compositor_survey.h"

#include <chrono>
#include <thread>

namespace Platform {

using namespace std::chrono_literals;

std::string asciiText(std::u32string_view text) {
    std::string out;
    for (char32_t c : text)
        if (c < 0x80) out += static_cast<char>(c);
    return out;
}

void WaylandListeningTest::SetUp() {
    ASSERT_TRUE(user.ready());
    // The previous test's input method leaves on the compositor's own schedule (seconds on a
    // loaded machine).
    for (int i = 0; i < 500; ++i) {
        // Up to 500 tries 20 ms apart wait at least ten seconds in all, after which the test goes
        // ahead anyway. A survey without a result counts as not free yet.
        const auto offer = surveyCompositor(true);
        if (offer && offer->inputMethod == CompositorOffer::InputMethod::free) break;
        std::this_thread::sleep_for(20ms);
    }
}

void WaylandListeningTest::TearDown() {
    Core::Language::setCurrent(Core::Language::english);
}

std::unique_ptr<WaylandKeyListener> WaylandListeningTest::listen() {
    auto listener =
        WaylandKeyListener::open(loop, [this](const std::string& note) { notes.push_back(note); });
    // Both callbacks capture the fixture, so the listener must not outlive it. A failed open is
    // passed on as null.
    if (listener) listener->setSink([this](const Event& event) { events.push_back(event); });
    return listener;
}

void WaylandListeningTest::whileListening(const std::function<void()>& act) {
    // Since run blocks this thread, act gets its own. Termination is posted, not called directly,
    // so it queues behind whatever act has already posted.
    std::thread acting([&] {
        act();
        loop.post([this] { loop.terminate(); });
    });
    loop.run();
    acting.join();
}

std::u16string WaylandListeningTest::heardText(const std::vector<Event>& events,
                                               const KeyboardLayout& layout) {
    std::u16string text;
    for (const Event& event : events) {
        // Counting presses alone keeps a release from doubling the character.
        if (event.type() != EventType::keyDown) continue;
        std::uint32_t state = 0;
        if (event.flags() & EventFlag::shift) state |= ModifierState::shift;
        if (event.flags() & EventFlag::alphaShift) state |= ModifierState::alphaLock;
        if (event.flags() & EventFlag::option) state |= ModifierState::option;
        // Keys without a translation add nothing. On a US layout, key 0 with the shift flag adds
        // "A".
        if (auto typed = layout.translate(event.keyCode(), state)) text += *typed;
    }
    return text;
}

} // namespace Platform
