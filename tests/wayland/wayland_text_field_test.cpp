#include "platform/wayland/wayland_key_listener.h"
#include "platform/wayland/wayland_text_field.h"
#include "tests/wayland/entry_window.h"
#include "tests/wayland/listening_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
    std::optional<bool> replaced;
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
        listener->textField().replace(";sig", replacement, [&](bool done) {
            replaced = done;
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
    EXPECT_EQ(replaced, std::optional<bool>(true));
    EXPECT_EQ(entry.text(), "x " + replacement + " ok");
    std::cout << "replaced: the field showed the replacement "
              << std::chrono::duration<double, std::milli>(replacedAt - askedAt).count()
              << " ms after the trigger's last key was heard\n";
}

// A password field takes no text this way, and nothing is replaced there.
TEST_F(WaylandTextFieldTest, PasswordFieldIsLeftAlone) {
    EntryWindow entry({"vantrel-test-password", true});
    ASSERT_TRUE(entry.focused());
    auto listener = listen();
    ASSERT_TRUE(listener);
    std::optional<bool> replaced;
    bool tookText = true;
    whileListening([&] {
        user.type(U";sig", 15ms);
        entry.waitForText(";sig");
        loop.callSync([&] {
            tookText = listener->textField().takesText();
            listener->textField().replace(";sig", "X", [&](bool done) { replaced = done; });
        });
        std::this_thread::sleep_for(200ms);
    });
    EXPECT_FALSE(tookText);
    EXPECT_EQ(replaced, std::optional<bool>(false));
    EXPECT_EQ(entry.text(), ";sig");
}

} // namespace
} // namespace Platform
