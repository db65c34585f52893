#include "platform/glib/glib_main_loop.h"
#include "platform/wayland/wayland_pasteboard.h"
#include "tests/wayland/user_keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// These run inside run-under-sway.sh: WAYLAND_DISPLAY names a headless sway of their own.
// wl-clipboard stands for the other applications.
namespace Platform {
namespace {

using namespace std::chrono_literals;

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A PNG-like blob with NUL bytes and every byte value.
Bytes binary() {
    Bytes bytes = bytesOf("\x89PNG\r\n\x1a\n");
    for (int i = 0; i < 9000; ++i)
        bytes.push_back(static_cast<std::uint8_t>((i * 7) & 0xFF));
    return bytes;
}

// Runs `command` (through the shell) with `input` on its standard input; its output.
Bytes run(const std::string& command, const Bytes& input = {}) {
    char path[] = "/tmp/vantrel-clip-XXXXXX";
    const int fd = ::mkstemp(path);
    if (!input.empty()) (void)!::write(fd, input.data(), input.size());
    ::close(fd);
    FILE* pipe = ::popen(("timeout 5 " + command + " < " + path).c_str(), "r");
    Bytes out;
    std::uint8_t buffer[4096];
    std::size_t got;
    while (pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.insert(out.end(), buffer, buffer + got);
    if (pipe) ::pclose(pipe);
    ::unlink(path);
    return out;
}

std::vector<std::string> lines(const Bytes& bytes) {
    std::vector<std::string> out;
    std::string line;
    for (std::uint8_t b : bytes) {
        if (b == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(b));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

class WaylandPasteboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(keyboard.ready());
        pasteboard = WaylandPasteboard::open(loop);
        ASSERT_TRUE(pasteboard);
    }
    void TearDown() override {
        if (copier > 0) {
            ::kill(copier, SIGTERM);
            ::waitpid(copier, nullptr, 0);
        }
    }

    // The main loop runs while the other applications act on a thread of their own; the
    // pasteboard is used on the main loop through `onMain`.
    void whileRunning(const std::function<void()>& act) {
        std::thread acting([&] {
            act();
            loop.post([this] { loop.terminate(); });
        });
        loop.run();
        acting.join();
    }
    void onMain(const std::function<void()>& task) { loop.callSync(task); }

    // Another application copies `bytes` as `type` and keeps serving it (wl-copy).
    void copyElsewhere(const std::string& type, const Bytes& bytes, bool primary = false) {
        char path[] = "/tmp/vantrel-copy-XXXXXX";
        const int fd = ::mkstemp(path);
        (void)!::write(fd, bytes.data(), bytes.size());
        ::lseek(fd, 0, SEEK_SET);
        copier = ::fork();
        if (copier == 0) {
            ::dup2(fd, 0);
            if (primary)
                ::execlp("wl-copy", "wl-copy", "--foreground", "--primary", "-t", type.c_str(),
                         static_cast<char*>(nullptr));
            else
                ::execlp("wl-copy", "wl-copy", "--foreground", "-t", type.c_str(),
                         static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fd);
        ::unlink(path);
    }

    // The other application's copy ends within a few seconds.
    bool copierEnds() {
        for (int i = 0; i < 300; ++i) {
            if (::waitpid(copier, nullptr, WNOHANG) == copier) {
                copier = -1;
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    bool waitForChange(std::int64_t from) { return waitForChange(*pasteboard, from); }
    bool waitForChange(Pasteboard& board, std::int64_t from) {
        for (int i = 0; i < 300; ++i) {
            std::int64_t now = 0;
            onMain([&] { now = board.changeCount(); });
            if (now != from) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    UserKeyboard keyboard;
    GLibMainLoop loop;
    std::unique_ptr<WaylandPasteboard> pasteboard;
    pid_t copier = -1;
};

// What we write is offered under every type, served byte for byte (plain text also under the
// names older applications ask for), and our own selection is no change of somebody else's.
TEST_F(WaylandPasteboardTest, ServesEveryTypeWeWriteByteForByte) {
    const PasteboardItem item{{{"text/plain;charset=utf-8", bytesOf("Grüße 日本 😀")},
                               {"text/html", bytesOf("<b>hi</b>")},
                               {"image/png", binary()}}};
    std::int64_t afterClear = 0, afterWrite = 0, afterPastes = 0;
    bool written = false;
    std::vector<std::string> listed;
    std::vector<Bytes> pasted;
    std::optional<std::uint64_t> requests;
    whileRunning([&] {
        onMain([&] {
            afterClear = pasteboard->clearContents();
            written = pasteboard->writeItems({item});
            afterWrite = pasteboard->changeCount();
        });
        listed = lines(run("wl-paste --list-types"));
        for (const char* type :
             {"text/plain;charset=utf-8", "text/html", "image/png", "text/plain", "UTF8_STRING"})
            pasted.push_back(run(std::string("wl-paste -n -t '") + type + "'"));
        onMain([&] {
            afterPastes = pasteboard->changeCount();
            requests = pasteboard->dataRequestCount();
        });
    });
    EXPECT_TRUE(written);
    EXPECT_EQ(listed, (std::vector<std::string>{"TEXT", "UTF8_STRING", "image/png", "text/html",
                                                "text/plain", "text/plain;charset=utf-8"}));
    ASSERT_EQ(pasted.size(), 5u);
    EXPECT_EQ(pasted[0], item.representations[0].second);
    EXPECT_EQ(pasted[1], item.representations[1].second);
    EXPECT_EQ(pasted[2], item.representations[2].second);
    EXPECT_EQ(pasted[3], item.representations[0].second);
    EXPECT_EQ(pasted[4], item.representations[0].second);
    EXPECT_EQ(afterWrite, afterClear);
    EXPECT_EQ(afterPastes, afterWrite);
    EXPECT_EQ(requests, std::optional<std::uint64_t>(5));
}

// STRING is Latin-1: offered only for text that fits, in that encoding. Contents that name
// their text themselves (a user's clipboard put back) are offered as they were.
TEST_F(WaylandPasteboardTest, PlainTextAloneAlsoGoesByOlderNames) {
    struct Case {
        const char* name;
        PasteboardItem item;
        std::vector<std::string> listed;
        std::optional<Bytes> string; // served as STRING
    };
    const std::string plain(Pasteboard::plainTextType);
    const Case cases[] = {
        {"Latin-1 text",
         {{{plain, bytesOf("Grüße")}}},
         {"STRING", "TEXT", "UTF8_STRING", "text/plain", plain},
         Bytes{'G', 'r', 0xFC, 0xDF, 'e'}},
        {"beyond Latin-1",
         {{{plain, bytesOf("日本")}}},
         {"TEXT", "UTF8_STRING", "text/plain", plain},
         std::nullopt},
        {"its own names",
         {{{plain, bytesOf("é")}, {"text/plain", bytesOf("e")}}},
         {"text/plain", plain},
         std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<std::string> listed;
        std::optional<Bytes> string;
        whileRunning([&] {
            onMain([&] {
                pasteboard->clearContents();
                pasteboard->writeItems({c.item});
            });
            listed = lines(run("wl-paste --list-types"));
            if (c.string) string = run("wl-paste -n -t STRING");
        });
        EXPECT_EQ(listed, c.listed) << c.name;
        EXPECT_EQ(string, c.string) << c.name;
    }
}

// Another application's clipboard is read whole and comes back byte for byte after ours; a
// copy made meanwhile shows as a change.
TEST_F(WaylandPasteboardTest, ReadsAndRestoresAnotherOwnersClipboard) {
    const Bytes png = binary();
    std::int64_t before = 0;
    bool changed = false, changedAgain = false;
    std::vector<std::string> types;
    std::optional<Bytes> read;
    PasteboardSnapshot saved;
    Bytes restored;
    whileRunning([&] {
        onMain([&] { before = pasteboard->changeCount(); });
        copyElsewhere("image/png", png);
        changed = waitForChange(before);
        onMain([&] {
            types = pasteboard->types(0);
            read = pasteboard->data(0, "image/png");
            saved = pasteboard->snapshot(SnapshotLimits{8s, 1 << 20});
            pasteboard->clearContents();
            pasteboard->writeItems({PasteboardItem{{{"text/plain;charset=utf-8", bytesOf("x")}}}});
        });
        // The other application lets go once its clipboard is taken.
        ::waitpid(copier, nullptr, 0);
        copier = -1;
        onMain([&] {
            pasteboard->clearContents();
            pasteboard->writeItems(saved.items);
            before = pasteboard->changeCount();
        });
        restored = run("wl-paste -n -t image/png");
        copyElsewhere("text/plain", bytesOf("mine"));
        changedAgain = waitForChange(before);
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(types, (std::vector<std::string>{"image/png"}));
    EXPECT_EQ(read, std::optional<Bytes>(png));
    EXPECT_EQ(restored, png);
    EXPECT_TRUE(changedAgain);
}

// The primary selection (what terminals paste with Shift+Insert) is read, written and kept
// after exit as the clipboard is, and neither touches the other.
TEST_F(WaylandPasteboardTest, ThePrimarySelectionIsKeptApartFromTheClipboard) {
    auto primary = WaylandPasteboard::open(loop, WaylandSelection::primary);
    ASSERT_TRUE(primary);
    std::int64_t before = 0, clipboardBefore = 0, clipboardAfter = 0;
    bool changed = false, written = false, letGo = false;
    std::optional<Bytes> read;
    Bytes pastedPrimary, pastedClipboard;
    whileRunning([&] {
        onMain([&] {
            pasteboard->clearContents();
            pasteboard->writeItems({PasteboardItem{{{"text/plain", bytesOf("the clipboard")}}}});
            clipboardBefore = pasteboard->changeCount();
            before = primary->changeCount();
        });
        copyElsewhere("text/plain", bytesOf("selected"), true);
        changed = waitForChange(*primary, before);
        onMain([&] {
            read = primary->data(0, "text/plain");
            primary->clearContents();
            written =
                primary->writeItems({PasteboardItem{{{"text/plain", bytesOf("ours, 台北")}}}});
        });
        // It lets go once its selection is taken (TearDown ends it otherwise).
        letGo = copierEnds();
        pastedPrimary = run("wl-paste -n --primary -t text/plain");
        pastedClipboard = run("wl-paste -n -t text/plain");
        onMain([&] { clipboardAfter = pasteboard->changeCount(); });
    });
    // Served on after we are gone, until someone else selects something.
    const bool kept = primary->keepContentsAfterExit();
    primary.reset();
    const Bytes afterExit = run("wl-paste -n --primary -t text/plain");
    copyElsewhere("text/plain", bytesOf("selected again"), true); // and the keeper steps aside
    EXPECT_TRUE(kept);
    EXPECT_EQ(afterExit, bytesOf("ours, 台北"));
    EXPECT_TRUE(changed);
    EXPECT_EQ(read, std::optional<Bytes>(bytesOf("selected")));
    EXPECT_TRUE(written);
    EXPECT_TRUE(letGo);
    EXPECT_EQ(pastedPrimary, bytesOf("ours, 台北"));
    EXPECT_EQ(pastedClipboard, bytesOf("the clipboard"));
    EXPECT_EQ(clipboardAfter, clipboardBefore);
}

} // namespace
} // namespace Platform
