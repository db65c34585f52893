// The bridge over the X11 services: it hears the user's typing as characters and
// ignores everything it posts itself, which reaches the application.
#include "bridge/event_tap.h"
#include "bridge/key_translator.h"
#include "bridge/synthetic_events.h"
#include "platform/key_codes.h"
#include "platform/x11/x11_platform.h"
#include "tests/x11/x11_test_support.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace X11Test;
using Core::InputEvent;

// Turns an event into a short word, so that a whole sequence can be compared, and printed on
// failure, as strings.
std::string describe(const InputEvent& e) {
    switch (e.kind()) {
    case InputEvent::Kind::character:
        return e.text();
    case InputEvent::Kind::backspace:
        return "<bs>";
    case InputEvent::Kind::reset:
        return "<reset>";
    }
    return "?";
}

TEST(X11Bridge, HearsTheUserAndNeverItself) {
    auto platform = Platform::X11Platform::open();
    ASSERT_NE(platform, nullptr);
    auto s = platform->services();
    Bridge::KeyTranslator translator(*s.inputSources);
    Bridge::EventTap tap(*s.eventTaps, translator);
    std::vector<std::string> heard;
    tap.onEvent = [&](const InputEvent& e) { heard.push_back(describe(e)); };
    ASSERT_TRUE(tap.start());
    EXPECT_EQ(translator.pasteKeyCode(), Platform::KeyCode::v);

    TkEntry entry("vantrel-bridge");
    ASSERT_TRUE(entry.ready());
    // Opening the entry may be heard as well; let that settle, then start from an empty list.
    runFor(platform->mainLoop(), 100ms);
    heard.clear();

    User user;
    // Raw X keycodes, so the expected characters depend on the keyboard layout: 10 with shift must
    // give "!".
    const std::uint8_t h = 43, i = 31, shift = 50, one = 10, backspace = 22, control = 37, c = 54;
    user.tap(h);
    user.tap(i);
    user.key(shift, true);
    user.tap(one);
    user.key(shift, false);
    user.tap(backspace);
    user.key(control, true);
    user.tap(c);
    user.key(control, false);
    // Shift alone adds no entry, while control and c together account for the two resets.
    const std::vector<std::string> expected = {"h", "i", "!", "<bs>", "<reset>", "<reset>"};
    EXPECT_TRUE(runUntil(platform->mainLoop(), [&] { return heard.size() >= expected.size(); }));
    EXPECT_EQ(heard, expected);
    // "hi!" less the one backspace; the control chord adds no text.
    EXPECT_TRUE(runUntil(platform->mainLoop(), [&] { return entry.text() == "hi"; }))
        << entry.text();

    // Everything the bridge posts is tagged: it reaches the entry, not the bridge's ears.
    heard.clear();
    // Posts from a second thread, while this one keeps turning the main loop.
    std::thread work([&] {
        Bridge::SyntheticEvents::typeText(*s.eventPoster, *s.clock, "ok \u00E9!");
        Bridge::SyntheticEvents::postBackspaces(*s.eventPoster, *s.clock, 1);
    });
    // "hi" followed by the typed text ends in "!", which the posted backspace removes.
    EXPECT_TRUE(runUntil(platform->mainLoop(), [&] { return entry.text() == "hiok \u00E9"; }))
        << entry.text();
    work.join();
    // The text has arrived by now; the extra wait gives a late echo time to be heard.
    runFor(platform->mainLoop(), 200ms);
    // front() is evaluated only when the check fails, that is, when the list has an element.
    EXPECT_TRUE(heard.empty()) << heard.size() << " heard, first " << heard.front();
}

} // namespace
