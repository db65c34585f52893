#pragma once

#include "platform/key_codes.h"
#include "platform/sim/sim_platform.h"

#include <gtest/gtest.h>

// An editor (pid 100) with a text field and a password field, and a notes application
// (pid 200, no identifier) with a text area; the editor's text field has focus.
struct DesktopFixture : ::testing::Test {
    Platform::SimPlatform sim;
    Platform::SimDesktop& desktop = sim.desktop;
    Platform::SimElementId field = 0, password = 0, notes = 0;

    void SetUp() override {
        using namespace Platform;
        desktop.addApplication(100, "com.example.Editor");
        auto window = desktop.addWindow(100);
        field = desktop.addElement(window, {});
        password = desktop.addElement(
            window, {AccessibilityRole::textField, AccessibilityRole::secureTextFieldSubrole, ""});
        desktop.addApplication(200, std::nullopt);
        notes = desktop.addElement(desktop.addWindow(200), {AccessibilityRole::textArea, {}, ""});
        desktop.activate(100);
        desktop.focus(field);
        sim.loop.runUntilIdle();
    }
};
