/*
 * Runs EventClassifier::classify on single events and checks the InputEvent that comes out, or
 * nullopt when the event means nothing for the typed text. The lookup that turns a key into a
 * character is a callback, so the tests can count its calls as well as choose its answer.
 * Modifiers, Backspace and the event type are judged before the layout is asked.
 */
#include "bridge/event_classifier.h"

#include "platform/key_codes.h"

#include <gtest/gtest.h>

using namespace Bridge;
using namespace Platform;
using Core::InputEvent;

TEST(EventClassifier, ClassificationTable) {
    struct Case {
        const char* name;
        EventType type;
        EventFlags flags;
        std::uint16_t keyCode;
        // An empty value stands for a key that types nothing, as with the arrow: the layout is
        // asked once, and the answer becomes a reset.
        std::optional<std::string> character; // what the layout gives
        // nullopt and reset differ: nullopt leaves the typed text as it was known, while a reset
        // is itself an event to pass on.
        std::optional<InputEvent> expected;
        // Zero shows that the event was settled without the layout. Command+C gives a reset with
        // no lookup even though the row offers "c".
        int lookups;
    };
    const auto reset = InputEvent::reset();
    // Shift is harmless to Backspace, but Option or Control with it gives a reset. Option with a
    // letter still types, so option+e goes to the layout. A lone Shift or Option gives nothing,
    // while a lone Command or Control resets.
    const Case cases[] = {
        {"command+c", EventType::keyDown, EventFlag::command, KeyCode::c, "c", reset, 0},
        {"control+a", EventType::keyDown, EventFlag::control, KeyCode::a, "a", reset, 0},
        {"command+shift+a", EventType::keyDown, EventFlag::command | EventFlag::shift, 0, "A",
         reset, 0},
        {"backspace", EventType::keyDown, EventFlag::none, 51, {}, InputEvent::backspace(), 0},
        {"shift+backspace",
         EventType::keyDown,
         EventFlag::shift,
         51,
         {},
         InputEvent::backspace(),
         0},
        {"option+backspace", EventType::keyDown, EventFlag::option, 51, {}, reset, 0},
        {"control+backspace", EventType::keyDown, EventFlag::control, 51, {}, reset, 0},
        {"shift+a", EventType::keyDown, EventFlag::shift, 0, "A", InputEvent::character("A"), 1},
        {"option+e", EventType::keyDown, EventFlag::option, KeyCode::e, "\u00B4",
         InputEvent::character("\u00B4"), 1},
        {"arrow", EventType::keyDown, EventFlag::none, KeyCode::leftArrow, {}, reset, 1},
        {"left click", EventType::leftMouseDown, EventFlag::none, 0, {}, reset, 0},
        {"right click", EventType::rightMouseDown, EventFlag::none, 0, {}, reset, 0},
        {"other click", EventType::otherMouseDown, EventFlag::shift, 0, {}, reset, 0},
        {"mouse up", EventType::leftMouseUp, EventFlag::none, 0, {}, std::nullopt, 0},
        {"shift alone", EventType::flagsChanged, EventFlag::shift, 56, {}, std::nullopt, 0},
        {"option alone", EventType::flagsChanged, EventFlag::option, 58, {}, std::nullopt, 0},
        {"release", EventType::flagsChanged, EventFlag::none, 56, {}, std::nullopt, 0},
        {"command alone", EventType::flagsChanged, EventFlag::command, 55, {}, reset, 0},
        {"control alone", EventType::flagsChanged, EventFlag::control, 59, {}, reset, 0},
        {"key up", EventType::keyUp, EventFlag::command, 0, "a", std::nullopt, 0},
        {"mouse moved", EventType::mouseMoved, EventFlag::none, 0, {}, std::nullopt, 0},
        {"scroll", EventType::scrollWheel, EventFlag::none, 0, {}, std::nullopt, 0},
        {"tap timeout", EventType::tapDisabledByTimeout, EventFlag::none, 0, {}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        int lookups = 0;
        // Stays empty when the lookup is not called, so the arguments are compared only in rows
        // that reach the layout.
        std::optional<std::pair<std::uint16_t, EventFlags>> asked;
        auto result = EventClassifier::classify(c.type, c.flags, c.keyCode,
                                                [&](std::uint16_t k, EventFlags f) {
                                                    ++lookups;
                                                    asked = {k, f};
                                                    return c.character;
                                                });
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(lookups, c.lookups) << c.name;
        if (asked) {
            // The flags must arrive at the lookup unchanged, or Shift+A would be looked up as a
            // plain "a".
            EXPECT_EQ(*asked, std::make_pair(c.keyCode, c.flags)) << c.name;
        }
    }
}

// A layout may give a letter and its accent as two code points, and that must equal the single
// composed one.
TEST(EventClassifier, CharacterIsComparedInCanonicalForm) {
    auto result =
        EventClassifier::classify(EventType::keyDown, 0, 14, [](std::uint16_t, EventFlags) {
            // The letter e followed by U+0301, the combining acute accent: three bytes in UTF-8.
            return std::optional<std::string>("e\xCC\x81");
        });
    // The same letter as the single code point U+00E9, two bytes in UTF-8.
    EXPECT_EQ(result, InputEvent::character("\xC3\xA9"));
}

// A null callback is allowed and counts as a lookup that found nothing, so the key gives a reset.
TEST(EventClassifier, MissingLookupMeansNoCharacter) {
    EXPECT_EQ(EventClassifier::classify(EventType::keyDown, 0, 0, nullptr), InputEvent::reset());
}
