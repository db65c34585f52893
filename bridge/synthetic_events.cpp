/*
 * Posts tagged key presses, each a key-down followed by a key-up, and recognises them again by the
 * tag. Key codes go through pressKey and text through pressCharacter; both send their events
 * through postTagged, which stamps the tag. postKey and typeText add the pause after each press,
 * while pressBackspace and pressCharacter leave pacing to the caller. The one shared state is the
 * tag, fixed at its first use.
 */
#include "bridge/synthetic_events.h"

#include "core/text/grapheme.h"
#include "platform/key_codes.h"
#include "platform/utf16.h"

#include <cerrno>
#include <cstddef>
#include <random>
#include <sys/random.h>

namespace Bridge::SyntheticEvents {

namespace {

// getrandom may return fewer bytes than asked, so each turn asks for the rest; a call interrupted
// by a signal (EINTR) is repeated.
std::uint64_t secureRandom64() {
    std::uint64_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::size_t got = 0;
    while (got < sizeof value) {
        ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // No getrandom (very old kernel): the library's device-backed generator.
            std::random_device device;
            return (std::uint64_t{device()} << 32) | device();
        }
    }
    return value;
}

std::int64_t drawTag() {
    for (;;) {
        // The mask clears the sign bit, which leaves 0...INT64_MAX.
        auto tag = static_cast<std::int64_t>(secureRandom64() & 0x7FFFFFFFFFFFFFFFull);
        if (tag != 0) return tag; // 0 is what untagged events carry
    }
}

bool postTagged(Platform::EventPoster& poster, Platform::Event event) {
    event.setIntegerField(Platform::EventField::eventSourceUserData, magicTag());
    return poster.post(event); // a refused event is skipped, like one that cannot be created
}

// The pause counts from the press: the time the system takes to accept it is part of it, so
// presses go out keyPressPause apart however long posting takes.
void pauseAfterPress(Platform::Clock& clock, std::chrono::microseconds pressed) {
    // With 500 µs spent posting, 1500 µs of the 2000 are left to sleep.
    clock.sleepFor(pressed + keyPressPause - clock.now());
}

// The key-up is posted even if the key-down was refused; the result speaks for the key-down alone.
bool pressKey(Platform::EventPoster& poster, std::uint16_t keyCode, Platform::EventFlags flags) {
    const bool taken = postTagged(poster, Platform::Event::keyboard(keyCode, true, flags));
    postTagged(poster, Platform::Event::keyboard(keyCode, false, flags));
    return taken;
}

bool postKey(Platform::EventPoster& poster, Platform::Clock& clock, std::uint16_t keyCode,
             Platform::EventFlags flags) {
    const auto pressed = clock.now();
    const bool taken = pressKey(poster, keyCode, flags);
    pauseAfterPress(clock, pressed);
    return taken;
}

} // namespace

std::int64_t magicTag() {
    // A function-local static is initialised once, even when threads race to the first call.
    static const std::int64_t tag = drawTag();
    return tag;
}

// Untagged events carry 0, which drawTag() never returns, so they cannot match.
bool isSynthetic(const Platform::Event& event) {
    return event.integerField(Platform::EventField::eventSourceUserData) == magicTag();
}

std::int64_t postBackspaces(Platform::EventPoster& poster, Platform::Clock& clock,
                            std::int64_t count) {
    std::int64_t taken = 0;
    // A refused press adds 0 but still pauses, and the loop goes on: 5 presses with 2 refused give
    // 3.
    for (std::int64_t i = 0; i < count; ++i)
        taken += postKey(poster, clock, Platform::KeyCode::backspace, Platform::EventFlag::none);
    return taken;
}

std::int64_t typeText(Platform::EventPoster& poster, Platform::Clock& clock,
                      std::string_view text) {
    std::int64_t taken = 0;
    for (auto character : Core::splitGraphemes(text)) {
        const auto pressed = clock.now();
        if (pressCharacter(poster, character)) ++taken;
        pauseAfterPress(clock, pressed);
    }
    return taken;
}

bool pressBackspace(Platform::EventPoster& poster) {
    return pressKey(poster, Platform::KeyCode::backspace, Platform::EventFlag::none);
}

bool pressCharacter(Platform::EventPoster& poster, std::string_view character) {
    const auto units = Platform::toUtf16(character);
    bool taken = false;
    for (bool down : {true, false}) {
        auto event = Platform::Event::keyboard(0, down, Platform::EventFlag::none);
        event.setUnicodeString(units);
        // The post comes first in the condition: with `down` in front, the key-up would never be
        // sent.
        if (postTagged(poster, std::move(event)) && down) taken = true;
    }
    return taken;
}

bool postPaste(Platform::EventPoster& poster, Platform::Clock& clock, PasteKeys keys) {
    return postKey(poster, clock, keys.keyCode, keys.flags);
}

} // namespace Bridge::SyntheticEvents
