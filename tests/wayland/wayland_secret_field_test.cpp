#include "platform/wayland/wayland_key_listener.h"
#include "platform/wayland/wayland_secret_field.h"
#include "tests/wayland/entry_window.h"
#include "tests/wayland/listening_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// These run inside run-under-sway.sh: WAYLAND_DISPLAY names a headless sway of their own.
namespace Platform {
namespace {

using namespace std::chrono_literals;
using WaylandSecretFieldTest = WaylandListeningTest;

// Waits (on the acting thread) until `secure` says `expected`, at most a few seconds.
bool becomes(SecureInput& secure, bool expected) {
    for (int i = 0; i < 250 && secure.isEnabled() != expected; ++i)
        std::this_thread::sleep_for(20ms);
    return secure.isEnabled() == expected;
}

// Secure input while a password field has the focus, and no longer once an ordinary field
// takes it.
TEST_F(WaylandSecretFieldTest, FollowsThePasswordFieldsFocus) {
    auto listener = listen();
    ASSERT_TRUE(listener);
    WaylandSecretField secure(listener->textField());
    bool inPassword = false, afterwards = true, before = true;
    whileListening([&] {
        before = secure.isEnabled();
        EntryWindow password({"vantrel-test-password", true});
        if (!password.focused()) return;
        user.type(U"pw", 15ms);
        password.waitForText("pw");
        inPassword = becomes(secure, true);
        EntryWindow plain;
        if (!plain.focused()) return;
        user.type(U"ab", 15ms);
        plain.waitForText("ab");
        afterwards = !becomes(secure, false);
    });
    EXPECT_FALSE(before);
    EXPECT_TRUE(inPassword);
    EXPECT_FALSE(afterwards);
}

} // namespace
} // namespace Platform
