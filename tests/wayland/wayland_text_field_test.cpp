#include "platform/wayland/wayland_key_listener.h"
#include "platform/wayland/wayland_text_field.h"
#include "tests/wayland/entry_window.h"
#include "tests/wayland/listening_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

// These run inside run-under-sway.sh: WAYLAND_DISPLAY names a headless sway of their own.
namespace Platform {
namespace {

using namespace std::chrono_literals;
using WaylandTextFieldTest = WaylandListeningTest;

// A trigger replaced in one step as soon as its last key is heard (before the field shows
// it), while the user types on at 2 ms a key: the keys typed meanwhile come after the
// replacement, in order.
TEST_F(WaylandTextFieldTest, ReplacesTheTriggerAndKeysTypedMeanwhileComeAfter) {
    EntryWindow entry;
    ASSERT_TRUE(entry.focused());
    auto listener = listen();
    ASSERT_TRUE(listener);
    const std::string replacement = "Best regards — 日本 😀";
    std::optional<TextField::Answer> answer;
    std::string shownThen; // the entry's text when the field answered
    std::atomic<bool> asked{false};
    bool tookText = false;
    std::chrono::steady_clock::time_point askedAt, replacedAt;
    listener->setSink([&](const Event& event) {
        events.push_back(event);
        // The trigger's last key: "g" of ";sig".
        if (event.type() != EventType::keyDown || event.keyCode() != 5 || asked) return;
        asked = true;
        tookText = listener->textField().takesText();
        askedAt = std::chrono::steady_clock::now();
        listener->textField().replace(";sig", replacement, [&](TextField::Answer a) {
            answer = a;
            shownThen = entry.text();
            replacedAt = std::chrono::steady_clock::now();
        });
    });
    whileListening([&] {
        user.type(U"x ;sig", 15ms);
        while (!asked)
            std::this_thread::sleep_for(1ms);
        user.type(U" ok", 2ms);
        entry.waitForText("x " + replacement + " ok");
        std::this_thread::sleep_for(100ms);
    });
    EXPECT_TRUE(tookText);
    EXPECT_EQ(answer, TextField::Answer::shown);
    // It says so once the field shows it, not before.
    EXPECT_EQ(shownThen, "x " + replacement);
    EXPECT_EQ(entry.text(), "x " + replacement + " ok");
    std::cout << "replaced: the field showed the replacement "
              << std::chrono::duration<double, std::milli>(replacedAt - askedAt).count()
              << " ms after the trigger's last key was heard\n";
}

// While the user's keys wait for a replacement the field never confirms (up to a second),
// a key the application saw go down comes up when the user lets it go: held back past the
// repeat delay, it would repeat in the application.
TEST_F(WaylandTextFieldTest, AKeyAlreadyDownComesUpWhileTheOthersWait) {
    // A short repeat delay, as many fast typists set; sway's own (600 ms) back afterwards.
    struct RepeatDelay {
        RepeatDelay() { ok = std::system("swaymsg -q 'input * repeat_delay 250'") == 0; }
        ~RepeatDelay() { (void)std::system("swaymsg -q 'input * repeat_delay 600'"); }
        bool ok = false;
    } repeatDelay;
    ASSERT_TRUE(repeatDelay.ok);
    EntryWindow entry;
    ASSERT_TRUE(entry.focused());
    auto listener = listen();
    ASSERT_TRUE(listener);
    std::optional<TextField::Answer> answer;
    std::atomic<bool> asked{false};
    listener->setSink([&](const Event& event) {
        events.push_back(event);
        if (event.type() != EventType::keyDown || event.keyCode() != 5 || asked) return;
        asked = true;
        // Never before the caret: the keys wait the whole limit.
        listener->textField().replace(";zz", "-", [&](TextField::Answer a) { answer = a; });
    });
    constexpr std::uint32_t keyG = 34;
    whileListening([&] {
        user.type(U"x ;si", 15ms);
        user.press(keyG);
        user.sync();
        while (!asked)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(60ms);
        user.release(keyG);
        user.type(U"k", 15ms);
        entry.waitForText("x ;sigk", 3s);
        std::this_thread::sleep_for(300ms);
    });
    EXPECT_EQ(answer, TextField::Answer::unchanged);
    EXPECT_EQ(entry.text(), "x ;sigk");
}

// Text before the caret that is not ASCII is deleted by its bytes, as the protocol counts
// them, and nothing before it goes with it.
TEST_F(WaylandTextFieldTest, ReplacesTextOfManyBytesBeforeTheCaret) {
    EntryWindow entry;
    ASSERT_TRUE(entry.focused());
    auto listener = listen();
    ASSERT_TRUE(listener);
    struct Result {
        std::optional<TextField::Answer> answer;
        std::string shownThen; // the entry's text when the field answered
    } first, second;
    // Asked once the field shows what is replaced: the replacement goes out at once.
    const auto replace = [&](std::string before, std::string text, Result& result) {
        loop.post([&, before, text] {
            listener->textField().replace(before, text, [&](TextField::Answer a) {
                result = {a, entry.text()};
            });
        });
    };
    whileListening([&] {
        user.type(U"x ok ;sig", 15ms);
        if (!entry.waitForText("x ok ;sig")) return;
        replace(";sig", "日本 😀", first);
        if (!entry.waitForText("x ok 日本 😀")) return;
        std::this_thread::sleep_for(100ms);
        replace("日本 😀", "é", second);
        entry.waitForText("x ok é", 2s);
        std::this_thread::sleep_for(100ms);
    });
    EXPECT_EQ(first.answer, TextField::Answer::shown);
    EXPECT_EQ(first.shownThen, "x ok 日本 😀");
    EXPECT_EQ(second.answer, TextField::Answer::shown);
    EXPECT_EQ(second.shownThen, "x ok é");
    EXPECT_EQ(entry.text(), "x ok é");
}

// A password field takes no text this way, and nothing is replaced there.
TEST_F(WaylandTextFieldTest, PasswordFieldIsLeftAlone) {
    EntryWindow entry({"vantrel-test-password", true});
    ASSERT_TRUE(entry.focused());
    auto listener = listen();
    ASSERT_TRUE(listener);
    std::optional<TextField::Answer> answer;
    bool tookText = true;
    whileListening([&] {
        user.type(U";sig", 15ms);
        entry.waitForText(";sig");
        loop.callSync([&] {
            tookText = listener->textField().takesText();
            listener->textField().replace(";sig", "X", [&](TextField::Answer a) { answer = a; });
        });
        std::this_thread::sleep_for(200ms);
    });
    EXPECT_FALSE(tookText);
    EXPECT_EQ(answer, TextField::Answer::unchanged);
    EXPECT_EQ(entry.text(), ";sig");
}

} // namespace
} // namespace Platform
