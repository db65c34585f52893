#include "bridge/direct_replacement.h"

#include "platform/sim/sim_platform.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Bridge::DirectReplacement::Outcome;
using Bridge::DirectReplacement::Request;

TEST(DirectReplacement, AsksTheFieldOnlyWhenItTakesTextAndWaitsForItsAnswer) {
    struct Case {
        const char* name;
        bool takesText;
        std::optional<Request> request;
        bool fails;
        bool unconfirmed; // made, but the field cannot tell
        std::chrono::milliseconds latency;
        Outcome outcome;
        const char* text; // once the answer is in
    };
    const Case cases[] = {
        {"replaced", true, Request{";sig", "Regards"}, false, false, 10ms, Outcome::replaced,
         "xRegards"},
        {"takes no text", false, Request{";sig", "Regards"}, false, false, 10ms, Outcome::notAsked,
         "x;sig"},
        {"nothing to ask", true, std::nullopt, false, false, 10ms, Outcome::notAsked, "x;sig"},
        {"fails", true, Request{";sig", "Regards"}, true, false, 10ms, Outcome::failed, "x;sig"},
        {"not before the caret", true, Request{";sag", "Regards"}, false, false, 10ms,
         Outcome::failed, "x;sig"},
        // The answer comes after the wait: the field replaced all the same.
        {"too late", true, Request{";sig", "Regards"}, false, false, 3000ms, Outcome::unknown,
         "xRegards"},
        // It went out, but the field did not see it show: it may have, so it is not done again.
        {"unconfirmed", true, Request{";sig", "Regards"}, false, true, 10ms, Outcome::unknown,
         "xRegards"},
    };
    for (const Case& c : cases) {
        Platform::SimPlatform sim;
        sim.desktop.addApplication(1, "com.example.editor");
        const auto field = sim.desktop.addElement(
            sim.desktop.addWindow(1), {.text = "x;sig", .takesDirectText = c.takesText});
        sim.desktop.activate(1);
        sim.desktop.focus(field);
        sim.textField.setFailing(c.fails);
        sim.textField.setUnconfirmed(c.unconfirmed);
        sim.textField.setLatency(c.latency);
        int asked = 0;
        Outcome outcome = Outcome::notAsked;
        sim.loop.runWhile([&] {
            outcome = Bridge::DirectReplacement::replace(sim.textField, sim.loop, sim.clock, [&] {
                ++asked;
                return c.request;
            });
        });
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(asked, c.takesText ? 1 : 0) << c.name;
        sim.loop.advance(c.latency);
        sim.loop.runUntilIdle();
        EXPECT_EQ(sim.desktop.text(field), c.text) << c.name;
        // The field holds no key once it has answered, or when it was not asked.
        sim.user.type("1");
        EXPECT_EQ(sim.desktop.text(field), std::string(c.text) + "1") << c.name;
    }
}

} // namespace
