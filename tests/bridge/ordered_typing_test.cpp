#include "bridge/ordered_typing.h"

#include "bridge/focus_bound_poster.h"
#include "bridge/synthetic_events.h"
#include "tests/platform/desktop_fixture.h"

using namespace Bridge;
using namespace Platform;
using namespace std::chrono_literals;

namespace {

// A main loop whose round trips take time, as the real one's do.
struct SlowLoop final : MainLoop {
    SlowLoop(SimMainLoop& inner, SimClock& clock, std::chrono::microseconds cost)
        : inner(inner), clock(clock), cost(cost) {}
    void run() override { inner.run(); }
    void terminate() override { inner.terminate(); }
    void post(Task task) override { inner.post(std::move(task)); }
    bool callSync(Task task) override {
        clock.sleepFor(cost);
        return inner.callSync(std::move(task));
    }
    bool isMainThread() const override { return inner.isMainThread(); }
    Subscription addRepeatingTimer(std::chrono::milliseconds interval, Task task) override {
        return inner.addRepeatingTimer(interval, std::move(task));
    }
    Subscription onSignal(int signalNumber, Task task) override {
        return inner.onSignal(signalNumber, std::move(task));
    }
    SimMainLoop& inner;
    SimClock& clock;
    std::chrono::microseconds cost;
};

// Notes when each key press reaches the desktop.
struct PressTimes final : EventPoster {
    PressTimes(EventPoster& inner, Clock& clock) : inner(inner), clock(clock) {}
    bool post(const Event& event) override {
        if (event.type() == EventType::keyDown) {
            times.push_back(clock.now());
            if (pressed) pressed(times.size());
        }
        return inner.post(event);
    }
    EventPoster& inner;
    Clock& clock;
    std::vector<std::chrono::microseconds> times;
    std::function<void(std::size_t count)> pressed;
};

struct OrderedTypingTest : DesktopFixture {
    static constexpr std::size_t triggerLength = 5;

    // The trigger's keys; the number of its last.
    static std::uint64_t typeTrigger(TapLog& log) {
        std::uint64_t last = 0;
        for (const char* c : {";", "a", "b", "c", "d"})
            last = log.addUser(Core::InputEvent::character(c));
        return last;
    }
    static std::vector<std::string> replacement(const std::vector<std::string>& typed) {
        std::vector<std::string> wanted;
        for (char c : std::string("twenty characters ok"))
            wanted.emplace_back(1, c);
        wanted.insert(wanted.end(), typed.begin(), typed.end());
        return wanted;
    }
};

} // namespace

// The checks before each press (a round trip to the main loop for the user's keys, the
// focus) run inside the pause after the one before, not after it.
TEST_F(OrderedTypingTest, PressesKeepToThePauseWhileTheChecksTakeTime) {
    struct Case {
        std::chrono::microseconds roundTrip;
        std::chrono::microseconds focusCheck;
    };
    const Case cases[] = {{0us, 0us}, {300us, 0us}, {300us, 340us}, {1200us, 500us}};
    for (const Case& c : cases) {
        TapLog log;
        const std::uint64_t triggerEnd = typeTrigger(log);
        SlowLoop loop(sim.loop, sim.clock, c.roundTrip);
        PressTimes presses(desktop, sim.clock);
        FocusBoundPoster poster(presses);
        poster.bind([&] {
            sim.clock.sleepFor(c.focusCheck);
            return true;
        });
        OrderedTyping typing(loop, poster, sim.clock, log, triggerEnd, triggerLength);
        sim.loop.runWhile([&] { typing.start(replacement); });
        ASSERT_EQ(presses.times.size(), triggerLength + 20) << c.roundTrip.count();
        for (std::size_t i = 1; i < presses.times.size(); ++i)
            EXPECT_EQ(presses.times[i] - presses.times[i - 1], SyntheticEvents::keyPressPause)
                << "press " << i << ", round trip " << c.roundTrip.count() << " us, focus check "
                << c.focusCheck.count() << " us";
    }
}

// Checked early, the user's key must still be seen: one that came in the pause, before the
// checks for the next press, stops the typing there.
TEST_F(OrderedTypingTest, AKeyOfTheUsersInThePauseStopsTheNextPress) {
    for (const auto roundTrip : {0us, 300us, 1200us}) {
        TapLog log;
        const std::uint64_t triggerEnd = typeTrigger(log);
        SlowLoop loop(sim.loop, sim.clock, roundTrip);
        PressTimes presses(desktop, sim.clock);
        OrderedTyping typing(loop, presses, sim.clock, log, triggerEnd, triggerLength);
        // Shortly after the third press, long before its pause is over.
        presses.pressed = [&](std::size_t count) {
            if (count != 3) return;
            sim.clock.at(sim.clock.now() + 100us, [&] {
                sim.loop.post([&] { log.addUser(Core::InputEvent::character("x")); });
            });
        };
        sim.loop.runWhile([&] { typing.start(replacement); });
        EXPECT_EQ(presses.times.size(), 3u) << roundTrip.count();
        EXPECT_EQ(typing.keysPosted(), 3u) << roundTrip.count();
    }
}
