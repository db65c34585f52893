/*
 * Sends key presses through a FocusBoundPoster and records which of them reach the poster beneath.
 * Each press first asks the bound check whether the focus is still in place; the first refusal
 * ends the posting until the next bind or a release. The last test adds a second barrier: the
 * inner poster compares the expected window itself and can refuse a press that the check let
 * through.
 */
#include "bridge/focus_bound_poster.h"

#include "platform/key_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Bridge;
using Platform::Event;

namespace {

class RecordingPoster : public Platform::EventPoster {
public:
    bool post(const Event& event) override {
        // Writes the key code with "v" for down and "^" for up, so "1v", "1^" is one full stroke
        // of key 1.
        posted.push_back(std::to_string(event.keyCode()) +
                         (event.type() == Platform::EventType::keyDown ? "v" : "^"));
        return true;
    }
    std::vector<std::string> posted;
};

} // namespace

// Text that has begun in one field must not go on in another, even if the focus comes back: in the
// second row the third answer would be true, yet key 3 is not posted.
TEST(FocusBoundPoster, KeysStopAtTheFirstPressThatFindsTheFocusGone) {
    // `focus`: what the check answers at each press, in order. A release follows each press.
    struct Case {
        const char* name;
        std::vector<bool> focus;
        std::vector<std::string> posted;
        bool left;
    };
    const Case cases[] = {
        {"focus stays", {true, true, true}, {"1v", "1^", "2v", "2^", "3v", "3^"}, false},
        {"focus leaves at the second key", {true, false, true}, {"1v", "1^"}, true},
        {"focus gone from the start", {false, true, true}, {}, true},
    };
    for (const Case& c : cases) {
        RecordingPoster inner;
        FocusBoundPoster poster(inner);
        std::size_t asked = 0;
        // One answer is used up per press. at() throws if the poster asks more than three times,
        // so asking at releases too would show up as a failure.
        poster.bind([&] { return c.focus.at(asked++); });
        for (std::uint16_t key = 1; key <= 3; ++key) {
            const bool taken = poster.post(Event::keyboard(key, true, {}));
            // A release shares the fate of its press: no key stays down after a press that was
            // taken, and no release goes out for a press that was refused.
            EXPECT_EQ(poster.post(Event::keyboard(key, false, {})), taken) << c.name;
        }
        EXPECT_EQ(inner.posted, c.posted) << c.name;
        EXPECT_EQ(poster.focusLeft(), c.left) << c.name;
        // Once gone, the focus is not asked again: nothing more may go out.
        if (c.left) {
            // In the second row the check is asked twice, in the third once, out of three answers.
            EXPECT_LT(asked, c.focus.size()) << c.name;
        }
    }
}

// The refusal lasts as long as its binding. Binding again clears focusLeft, and after release
// presses pass with no check at all. Key 1 is the only one missing from the record.
TEST(FocusBoundPoster, ANewBindingStartsAfreshAndNoneLetsEverythingThrough) {
    RecordingPoster inner;
    FocusBoundPoster poster(inner);
    poster.bind([] { return false; });
    EXPECT_FALSE(poster.post(Event::keyboard(1, true, {})));
    EXPECT_TRUE(poster.focusLeft());
    poster.bind([] { return true; });
    EXPECT_FALSE(poster.focusLeft());
    EXPECT_TRUE(poster.post(Event::keyboard(2, true, {})));
    poster.release();
    EXPECT_TRUE(poster.post(Event::keyboard(3, true, {})));
    EXPECT_EQ(inner.posted, (std::vector<std::string>{"2v", "3v"}));
}

TEST(FocusBoundPoster, APressTheSystemRefusesForAMovedFocusEndsThePosting) {
    // The system checks the focus with the press itself (X11: under a server grab): a focus
    // that moved after our own check still gets nothing, and nothing later goes out.
    class CheckingPoster : public RecordingPoster {
    public:
        // Compares and posts in one step, as a system would that holds the focus still meanwhile.
        // A window other than the expected one gets nothing.
        bool postInto(const Event& event, const Platform::WindowFocus& expected) override {
            return expected == now && post(event);
        }
        Platform::WindowFocus now{1, 1, true};
    };
    CheckingPoster inner;
    FocusBoundPoster poster(inner);
    const Platform::WindowFocus origin{1, 1, true};
    // The check guards each press beforehand; the window given with it is what the inner poster
    // compares at the press itself.
    poster.bind([&] { return inner.now == origin; }, origin);
    EXPECT_TRUE(poster.post(Event::keyboard(1, true, {})));
    EXPECT_TRUE(poster.post(Event::keyboard(1, false, {})));
    // The new binding below still expects the old window {1, 1, true}.
    inner.now = {2, 1, false}; // moved between our check and the press
    bool checked = false;
    poster.bind(
        [&] {
            // Answers true the first time, although the window has already changed. That imitates
            // a focus that moves just after the check, so only postInto can catch key 2.
            const bool stays = checked ? inner.now == origin : true;
            checked = true;
            return stays;
        },
        origin);
    EXPECT_FALSE(poster.post(Event::keyboard(2, true, {})));
    EXPECT_FALSE(poster.post(Event::keyboard(2, false, {})));
    EXPECT_TRUE(poster.focusLeft());
    // The focus is back where it was, but the refusal of key 2 has ended this binding, so key 3 is
    // refused as well.
    inner.now = origin;
    EXPECT_FALSE(poster.post(Event::keyboard(3, true, {})));
    EXPECT_EQ(inner.posted, (std::vector<std::string>{"1v", "1^"}));
}
