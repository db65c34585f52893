/*
 * Posts a press and its release through EchoingPoster, once with post and once with postInto, and
 * counts how often its callback runs. The callback stands in for the report a tap would have
 * given, so it must run only when the taps do not report our own events and the system took the
 * press.
 */
#include "bridge/echoing_poster.h"

#include "platform/key_codes.h"

#include <gtest/gtest.h>

using Platform::Event;

namespace {

// Takes every event but the presses it is told to refuse.
class RefusingPoster : public Platform::EventPoster {
public:
    // Releases get through even while presses are refused. postInto is not overridden, so the base
    // class version handles it.
    bool post(const Event& event) override {
        return !(refusePresses && event.type() == Platform::EventType::keyDown);
    }
    bool refusePresses = false;
};

class Taps : public Platform::EventTaps {
public:
    explicit Taps(bool reports) : reports_(reports) {}
    // No tap is handed out, since these tests need only the answer of reportsOwnEvents.
    std::unique_ptr<Platform::EventTapHandle> createListenOnlyTap(Platform::EventMask,
                                                                  Callback) override {
        return nullptr;
    }
    bool reportsOwnEvents() const override { return reports_; }

private:
    bool reports_;
};

} // namespace

TEST(EchoingPoster, TellsOfEachPressTakenOnlyWhereTheTapsAreSilent) {
    struct Case {
        const char* name;
        bool tapsSilent;
        bool refused;
        // Two when told: one for the press through post, one for the press through postInto. The
        // two releases add nothing.
        int told; // for a press and its release, posted and posted into a window
    };
    const Case cases[] = {
        {"the taps report our presses themselves", false, false, 0},
        {"silent taps", true, false, 2},
        {"silent taps, the presses refused", true, true, 0},
    };
    for (const Case& c : cases) {
        RefusingPoster system;
        system.refusePresses = c.refused;
        int told = 0;
        const Taps taps(!c.tapsSilent);
        Bridge::EchoingPoster poster(system, taps, [&told] { ++told; });
        const Platform::WindowFocus window{};
        // The wrapper must hand back the system's own answer, refusal included.
        EXPECT_EQ(poster.post(Event::keyboard(Platform::KeyCode::a, true, {})), !c.refused)
            << c.name;
        poster.post(Event::keyboard(Platform::KeyCode::a, false, {}));
        poster.postInto(Event::keyboard(Platform::KeyCode::a, true, {}), window);
        poster.postInto(Event::keyboard(Platform::KeyCode::a, false, {}), window);
        EXPECT_EQ(told, c.told) << c.name;
    }
}
