#pragma once

#include "platform/event.h"
#include "platform/glib/glib_main_loop.h"
#include "platform/keyboard_layout.h"
#include "platform/wayland/wayland_key_listener.h"
#include "tests/wayland/user_keyboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// ASCII text as UTF-8 (the tests type ASCII through the user's keyboard).
std::string asciiText(std::u32string_view text);

// A test with the user's keyboard, a main loop and, when asked, the listener on it.
class WaylandListeningTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<WaylandKeyListener> listen();
    // The main loop runs (delivering what the listener hears) while the user acts on a thread
    // of its own.
    void whileListening(const std::function<void()>& act);
    // What the key presses heard type, as the bridge's translator would read them.
    static std::u16string heardText(const std::vector<Event>& events, const KeyboardLayout& layout);

    UserKeyboard user;
    GLibMainLoop loop;
    std::vector<std::string> notes;
    std::vector<Event> events;
};

} // namespace Platform
