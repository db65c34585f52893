// The CLIPBOARD pasteboard against real clipboard clients (xclip, Tk) and a second owner.
#include "platform/glib/glib_main_loop.h"
#include "platform/key_codes.h"
#include "platform/x11/x11_event_poster.h"
#include "platform/x11/x11_event_taps.h"
#include "platform/x11/x11_keyboard.h"
#include "platform/x11/x11_pasteboard.h"
#include "platform/x11/x11_post_tags.h"
#include "tests/x11/x11_test_support.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>

// After gtest: Xlib's macros (None) clash with its names.
#include <X11/Xlib.h>

namespace {

using namespace X11Test;
using Platform::Bytes;

// Copies the characters as they stand, so UTF-8 input stays UTF-8 and no terminating zero is
// counted.
Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Keeps the low eight bits of each draw. The fixed seed gives the same bytes on every run, so a
// mismatch can be reproduced.
Bytes randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes out(size);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(random());
    return out;
}

// The stream closes on return, so the file is complete before a client started afterwards reads
// it.
void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The pasteboard lives in the test's own process and answers other clients only while the loop
// turns. The helpers that start or await a client therefore wait through runUntil; a plain
// blocking wait for a client that reads our contents would stall both sides.
class X11PasteboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A null pasteboard is a fatal failure here, and GoogleTest then skips the test body, so
        // the bodies use the pointer unchecked.
        pasteboard = Platform::X11Pasteboard::open(loop);
        ASSERT_NE(pasteboard, nullptr);
        dir = temporaryDirectory();
    }

    // A clipboard client run while this thread keeps serving the selection.
    std::optional<Bytes> clipboardOut(const std::string& target) {
        const std::string out = dir + "/out";
        // When xclip fails, the shell removes the output file. A missing file thus means the
        // target was refused, while an empty file means it was served with zero bytes.
        Child child({"sh", "-c",
                     "xclip -o -selection clipboard -t '" + target + "' > " + out +
                         " 2>/dev/null || rm -f " + out});
        // Running out of time gives the same answer as a refusal, and leaving the scope ends the
        // child.
        if (!runUntil(
                loop, [&] { return !child.running(); }, 20s))
            return std::nullopt;
        if (!fileExists(out)) return std::nullopt;
        auto text = readFile(out);
        return Bytes(text.begin(), text.end());
    }

    // Asks for `target` stamped with `time`, as an application asks for a paste: the
    // property's items (format 32 as longs), or nothing when refused.
    std::optional<std::vector<unsigned long>> askStamped(const std::string& target,
                                                         unsigned long time) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return std::nullopt;
        // The window is never mapped; it only gives the request a place for the owner to store the
        // answer.
        const Window window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom property = XInternAtom(display, "VANTREL_STAMPED", False);
        XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False),
                          XInternAtom(display, target.c_str(), False), property, window, time);
        XFlush(display);
        XEvent event{};
        const bool answered = runUntil(loop, [&] {
            // This thread is the asker and, through the loop, also the owner that answers.
            // XNextEvent blocks on an empty queue, so XPending is asked first; otherwise the loop
            // would never get to reply.
            while (XPending(display) > 0) {
                XNextEvent(display, &event);
                if (event.type == SelectionNotify) return true;
            }
            return false;
        });
        std::optional<std::vector<unsigned long>> out;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A notify whose property is None is a refusal and leaves the result absent. The length
        // limit counts 32-bit units, so 1 << 16 reads up to 262144 bytes.
        if (answered && event.xselection.property != None &&
            XGetWindowProperty(display, window, property, 0, 1 << 16, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success) {
            out.emplace();
            // Xlib returns format 32 items as longs, which take 8 bytes each on a 64-bit system,
            // so the data is read through a long pointer. In format 8 each byte becomes one
            // element, which lets a caller rebuild text from the result.
            for (unsigned long i = 0; i < count; ++i)
                out->push_back(format == 32 ? reinterpret_cast<unsigned long*>(data)[i] : data[i]);
        }
        if (data) XFree(data);
        XCloseDisplay(display);
        return out;
    }

    // Makes xclip the clipboard owner and returns once the pasteboard has noticed. With -quiet
    // xclip stays in the foreground, so the child's pid is the owner's, and destroying the
    // returned child ends the ownership.
    std::unique_ptr<Child> xclipOwner(const std::string& target, const Bytes& bytes) {
        // A fresh number for each call keeps a second owner from overwriting the first one's
        // input.
        const std::string in = dir + "/in-" + std::to_string(++files);
        writeFile(in, bytes);
        auto child = std::make_unique<Child>(std::vector<std::string>{
            "xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i", in});
        awaitForeignOwner();
        return child;
    }

    void awaitForeignOwner() {
        const auto before = pasteboard->changeCount();
        EXPECT_TRUE(runUntil(loop, [&] {
            // A moved count alone could also mean an emptied clipboard or a write of ours, so an
            // item and a foreign owner are required too.
            return pasteboard->changeCount() != before && pasteboard->itemCount() == 1 &&
                   !pasteboard->ownsClipboard();
        }));
    }

    // Fetches each offered type in turn and leaves out a type whose data can't be read. The order
    // of types() is kept.
    std::vector<std::pair<std::string, Bytes>> save() {
        std::vector<std::pair<std::string, Bytes>> out;
        for (const auto& type : pasteboard->types(0))
            if (auto data = pasteboard->data(0, type)) out.emplace_back(type, *data);
        return out;
    }

    // Puts all representations back as one item. A failed assertion returns only from this helper,
    // so the calling test records the failure and goes on.
    void restore(const std::vector<std::pair<std::string, Bytes>>& saved) {
        pasteboard->clearContents();
        Platform::PasteboardItem item;
        item.representations = saved;
        ASSERT_TRUE(pasteboard->writeItems({item}));
    }

    // Declared before the pasteboard opened on it, so that it is destroyed after it.
    Platform::GLibMainLoop loop;
    std::unique_ptr<Platform::X11Pasteboard> pasteboard;
    std::string dir;
    int files = 0;
};

TEST_F(X11PasteboardTest, SavesEveryTargetOfAnotherOwnerAndRestoresThemByteForByte) {
    const std::vector<std::pair<std::string, Bytes>> contents = {
        {"UTF8_STRING", bytesOf("Gr\u00FC\u00DFe \u6F22\u5B57 \U0001F642")},
        {"text/html", bytesOf("<b>bold</b>")},
        {"image/png", randomBytes(300, 1)},
        {"application/x-large", randomBytes(5'000'000, 2)}, // beyond one request: INCR
    };
    // With exec the owner program replaces the shell, so the child's pid and running() speak of
    // the owner itself.
    std::string command = std::string("exec ") + VANTREL_X11_OWNER;
    for (const auto& [type, bytes] : contents) {
        const std::string path = dir + "/" + std::to_string(++files);
        writeFile(path, bytes);
        command += " '" + type + "=" + path + "'";
    }
    Child owner({"sh", "-c", command + " > " + dir + "/owner-ready"});
    // The shell creates the ready file before the program starts, so its existence proves nothing;
    // the full line does.
    ASSERT_TRUE(runUntil(loop, [&] { return readFile(dir + "/owner-ready") == "ready\n"; }));
    EXPECT_EQ(pasteboard->itemCount(), 1u);
    EXPECT_FALSE(pasteboard->ownsClipboard());

    auto saved = save();
    // Works on copies: the order in which targets are offered doesn't matter to the comparison,
    // and the saved list stays as it was for restore.
    auto sorted = [](auto v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(saved), sorted(contents));

    restore(saved);
    // Once the old owner has exited, the bytes read below can come only from our pasteboard.
    EXPECT_TRUE(runUntil(loop, [&] { return !owner.running(); })) << "the old owner stays";
    for (const auto& [type, bytes] : contents)
        EXPECT_EQ(clipboardOut(type), bytes) << type;
}

TEST_F(X11PasteboardTest, XclipImageComesInAndGoesOutOverIncr) {
    const Bytes image = randomBytes(5'000'000, 3);
    auto owner = xclipOwner("image/png", image);
    auto saved = save();
    // One entry for one offered format: targets such as TARGETS, which describe the selection,
    // must not be saved as contents.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].first, "image/png");
    EXPECT_TRUE(saved[0].second == image);
    restore(saved);
    EXPECT_TRUE(clipboardOut("image/png") == image);
}

// Format 32 items are 4 bytes on the wire but longs in Xlib's hands, so a save or restore that
// mixed up the two sizes would change the numbers or their count.
TEST_F(X11PasteboardTest, Format32TargetsSurviveSaveAndRestoreAgainAndAgain) {
    Child owner({"/usr/bin/python3", VANTREL_X11_TEST_DIR "/tk_owner.py", dir + "/tk-ready"});
    ASSERT_TRUE(runUntil(
        loop, [&] { return fileExists(dir + "/tk-ready"); }, 15s));
    // What a client reads from the original owner, items as Xlib hands them over.
    const auto numbers = clipboardOut("application/x-numbers");
    ASSERT_TRUE(numbers && !numbers->empty());
    // Round 0 saves from the Tk owner, round 1 from what round 0 restored. A conversion that isn't
    // undone exactly would show up in one of them.
    for (int round = 0; round < 2; ++round) {
        auto saved = save(); // the second time from ourselves
        restore(saved);
        EXPECT_EQ(clipboardOut("application/x-numbers"), numbers) << "round " << round;
        EXPECT_EQ(clipboardOut("UTF8_STRING"), bytesOf("tk text")) << "round " << round;
    }
}

TEST_F(X11PasteboardTest, ServesWrittenTextUnderTheNamesClientsAskFor) {
    struct Case {
        std::string text;
        std::string target;
        // Absent means the target must be refused; an empty string means it must be served with no
        // bytes.
        std::optional<std::string> expected;
    };
    // STRING is Latin-1: the five letters with umlaut and sharp s take 7 bytes in UTF-8 and 5
    // here, as FC and DF each replace two. The Chinese characters have no such byte, hence the
    // refusal. The expected literal is split before the "e" because that letter is a hex digit and
    // would be read as part of the escape.
    const Case cases[] = {
        {"Gr\u00FC\u00DFe \u6F22\u5B57", "UTF8_STRING", "Gr\u00FC\u00DFe \u6F22\u5B57"},
        {"Gr\u00FC\u00DFe \u6F22\u5B57", "text/plain;charset=utf-8",
         "Gr\u00FC\u00DFe \u6F22\u5B57"},
        {"Gr\u00FC\u00DFe \u6F22\u5B57", "STRING", std::nullopt}, // not Latin-1
        {"Gr\u00FC\u00DFe", "STRING",
         std::string("Gr\xFC\xDF"
                     "e")},
        {"marked", "org.nspasteboard.TransientType", ""},
        {"marked", "image/png", std::nullopt},
    };
    for (const auto& c : cases) {
        pasteboard->clearContents();
        // Each case writes the text together with two empty markers, so the marker case checks
        // that a representation without bytes is still offered.
        Platform::PasteboardItem item{{
            {std::string(Platform::Pasteboard::plainTextType), bytesOf(c.text)},
            {"org.nspasteboard.TransientType", {}},
            {"org.nspasteboard.AutoGeneratedType", {}},
        }};
        ASSERT_TRUE(pasteboard->writeItems({item}));
        auto out = clipboardOut(c.target);
        if (c.expected)
            EXPECT_EQ(out, bytesOf(*c.expected)) << c.target;
        else
            EXPECT_EQ(out, std::nullopt) << c.target;
    }
}

TEST_F(X11PasteboardTest, ARequestStampedBeforeTheRestoreGetsWhatWasOwnedThen) {
    const auto write = [&](std::string_view text) {
        pasteboard->clearContents();
        Platform::PasteboardItem item{
            {{std::string(Platform::Pasteboard::plainTextType), bytesOf(text)}}};
        ASSERT_TRUE(pasteboard->writeItems({item}));
    };
    // TIMESTAMP tells since when the owner has held the selection. A refusal becomes 0, which the
    // assertions below reject.
    const auto since = [&]() -> unsigned long {
        const auto stamp = askStamped("TIMESTAMP", CurrentTime);
        return stamp && stamp->size() == 1 ? stamp->front() : 0;
    };
    const auto text = [&](unsigned long time) -> std::string {
        const auto bytes = askStamped("UTF8_STRING", time);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "(refused)";
    };
    write("user's");
    write("pasted");
    const unsigned long pasted = since();
    // Server times count milliseconds, so the pause sets the two writes apart and leaves room for
    // a time between them.
    runFor(loop, 20ms);
    write("user's");
    const unsigned long restored = since();
    ASSERT_NE(pasted, 0u);
    ASSERT_GT(restored, pasted);

    // With pasted at 1000 and restored at 1020, the shortcut's time is 1010 and gets "pasted". The
    // boundaries belong to the newer contents: 1000 already gets "pasted" and 1020 "user's".
    // CurrentTime and a time older than both get the present contents.
    const struct {
        const char* what;
        unsigned long time;
        std::string expected;
    } cases[] = {
        {"the shortcut's time", pasted + (restored - pasted) / 2, "pasted"},
        {"the moment it was written", pasted, "pasted"},
        {"the restore's time", restored, "user's"},
        {"no time", CurrentTime, "user's"},
        {"a stale time from before both", pasted - 1000, "user's"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(c.time), c.expected) << c.what;
    // The older contents answer with their own start time, not with that of the present ones.
    const auto stamp = askStamped("TIMESTAMP", pasted);
    EXPECT_EQ(stamp, std::vector<unsigned long>{pasted});
}

TEST_F(X11PasteboardTest, CountsDataRequestsButNotTypeQueries) {
    pasteboard->clearContents();
    Platform::PasteboardItem item{
        {{std::string(Platform::Pasteboard::plainTextType), bytesOf("x")}}};
    ASSERT_TRUE(pasteboard->writeItems({item}));
    const auto before = pasteboard->dataRequestCount();
    // Without a value the comparison below could hold between two absent counts, and reading
    // *before would be undefined.
    ASSERT_TRUE(before.has_value());
    auto targets = clipboardOut("TARGETS");
    ASSERT_TRUE(targets.has_value());
    EXPECT_EQ(pasteboard->dataRequestCount(), before);
    EXPECT_EQ(clipboardOut("UTF8_STRING"), bytesOf("x"));
    EXPECT_EQ(pasteboard->dataRequestCount(), *before + 1);
}

TEST_F(X11PasteboardTest, TheTapSeesAnApplicationTakeOurDataButNoOtherReply) {
    using Platform::EventType;
    Platform::X11PostTags tags;
    // The tags carry the pasteboard's resource id base to the taps and are filled in before the
    // taps are built.
    tags.setPasteboardIdBase(pasteboard->resourceIdBase());
    Platform::X11EventTaps taps(loop, nullptr, tags);
    std::size_t taken = 0;
    // The mask lets every event type through, so the callback picks out the one that is counted.
    auto tap = taps.createListenOnlyTap(~Platform::EventMask{0}, [&](const Platform::Event& e) {
        if (e.type() == EventType::pasteboardDataSent) ++taken;
    });
    ASSERT_NE(tap, nullptr);
    pasteboard->clearContents();
    Platform::PasteboardItem item{
        {{std::string(Platform::Pasteboard::plainTextType), bytesOf("x")}}};
    ASSERT_TRUE(pasteboard->writeItems({item}));

    ASSERT_TRUE(clipboardOut("TARGETS").has_value());
    ASSERT_TRUE(clipboardOut("TIMESTAMP").has_value());
    ASSERT_EQ(clipboardOut("UTF8_STRING"), bytesOf("x"));
    // The client may have its data before the tap's event has come through the loop, so this waits
    // instead of checking at once.
    EXPECT_TRUE(runUntil(loop, [&] { return taken >= 1; }));
    ASSERT_EQ(clipboardOut("image/png"), std::nullopt); // refused: no data handed over
    // Another owner's replies are not ours.
    auto other = xclipOwner("UTF8_STRING", bytesOf("theirs"));
    ASSERT_EQ(clipboardOut("UTF8_STRING"), bytesOf("theirs"));
    // Events that must not come can only be ruled out by giving late ones time to arrive.
    runFor(loop, 200ms);
    // Only the UTF8_STRING reply counts: TARGETS, TIMESTAMP, the refusal and the other owner's
    // data add nothing.
    EXPECT_EQ(taken, 1u);
}

TEST_F(X11PasteboardTest, ChangeCountMovesWhenAnotherClientTakesTheClipboard) {
    const auto ours = pasteboard->clearContents();
    Platform::PasteboardItem item{
        {{std::string(Platform::Pasteboard::plainTextType), bytesOf("ours")}}};
    ASSERT_TRUE(pasteboard->writeItems({item}));
    // clearContents moves the count and returns it; writing the items afterwards belongs to the
    // same change.
    EXPECT_EQ(pasteboard->changeCount(), ours);
    auto other = xclipOwner("UTF8_STRING", bytesOf("theirs"));
    EXPECT_NE(pasteboard->changeCount(), ours);
    EXPECT_FALSE(pasteboard->ownsClipboard());
    EXPECT_EQ(pasteboard->data(0, "UTF8_STRING"), bytesOf("theirs"));

    // The owner going away is a change too.
    const auto before = pasteboard->changeCount();
    // Ends xclip, which leaves the selection without an owner and the pasteboard without items.
    other.reset();
    EXPECT_TRUE(runUntil(loop, [&] { return pasteboard->changeCount() != before; }));
    EXPECT_EQ(pasteboard->itemCount(), 0u);
}

TEST_F(X11PasteboardTest, AnOwnerThatNeverAnswersCostsOneTimeLimitPerRequest) {
    // A stopped process keeps its connection and the selection but can't reply. It also doesn't
    // act on SIGTERM until it is continued, so without the closing SIGCONT the child's destructor
    // would wait two seconds and then have to use SIGKILL.
    auto owner = xclipOwner("UTF8_STRING", bytesOf("frozen"));
    ::kill(owner->pid(), SIGSTOP);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(pasteboard->types(0).empty());
    EXPECT_EQ(pasteboard->data(0, "UTF8_STRING"), std::nullopt);
    const auto took = std::chrono::steady_clock::now() - start;
    // Two requests may each use up one limit; the 500 ms are slack for scheduling.
    EXPECT_LT(took, 2 * Platform::X11Pasteboard::requestTimeout + 500ms);
    ::kill(owner->pid(), SIGCONT);
}

TEST_F(X11PasteboardTest, OnExitTheContentsGoToARunningClipboardManager) {
    Child manager(
        {"/usr/bin/python3", VANTREL_X11_TEST_DIR "/clipboard_manager.py", dir + "/manager-ready"});
    ASSERT_TRUE(runUntil(
        loop, [&] { return fileExists(dir + "/manager-ready"); }, 15s));
    pasteboard->clearContents();
    Platform::PasteboardItem item{
        {{std::string(Platform::Pasteboard::plainTextType), bytesOf("kept by the manager")}}};
    ASSERT_TRUE(pasteboard->writeItems({item}));
    EXPECT_TRUE(pasteboard->handOverToClipboardManager());
    // Our connection has to go first, so that the text read next can come only from the manager.
    pasteboard.reset();
    // shell() blocks without turning the loop, which works here because our pasteboard no longer
    // has to answer.
    EXPECT_EQ(shell("xclip -o -selection clipboard -t UTF8_STRING"), "kept by the manager");
}

TEST(X11Paste, CtrlVPastesOurTextIntoAWidget) {
    Platform::GLibMainLoop loop;
    Platform::X11PostTags tags;
    auto keyboard = Platform::X11Keyboard::open(loop);
    ASSERT_NE(keyboard, nullptr);
    // The poster is opened on the keyboard, which is declared earlier and so outlives it.
    auto poster = Platform::X11EventPoster::open(*keyboard, tags);
    auto pasteboard = Platform::X11Pasteboard::open(loop);
    ASSERT_TRUE(poster && pasteboard);
    TkEntry entry("vantrel-paste");
    ASSERT_TRUE(entry.ready());

    const std::string text = "pasted \u2713 \u6F22\u5B57";
    pasteboard->clearContents();
    Platform::PasteboardItem item{
        {{std::string(Platform::Pasteboard::plainTextType), bytesOf(text)}}};
    ASSERT_TRUE(pasteboard->writeItems({item}));
    const auto before = pasteboard->dataRequestCount();
    // Press, then release, so that the key isn't left held down for later tests.
    for (bool down : {true, false})
        poster->post(
            Platform::Event::keyboard(Platform::KeyCode::v, down, Platform::EventFlag::command));
    // The widget fetches the text from us after the key press, so the loop has to turn until it
    // shows.
    EXPECT_TRUE(runUntil(loop, [&] { return entry.text() == text; })) << entry.text();
    // A widget may ask for more than one target per paste, so the count is only required to grow.
    EXPECT_GT(pasteboard->dataRequestCount(), before);
}

} // namespace
