/*
 * Checks on plain strings, with no compositor, when text before the caret may be replaced, how
 * many bytes that deletes and how the field later shows it happened. Each table row describes a
 * field as text plus caret, and the row's name is printed when it fails. The last test follows the
 * order a replacement needs: canGo, then wentOut with the same field, then shows on a later one.
 */
#include "platform/wayland/surrounding_replacement.h"

#include <gtest/gtest.h>

#include <string>

namespace Platform {
namespace {

// The cursor counts UTF-8 bytes, not characters: in "x ;sig tail", 6 stands right after the
// trigger.
SurroundingText at(const std::string& text, std::uint32_t cursor) {
    return {text, cursor};
}

SurroundingText atEnd(const std::string& text) {
    return at(text, static_cast<std::uint32_t>(text.size()));
}

TEST(SurroundingReplacement, GoesOnlyOnceTheFieldShowsAllOfWhatItReplacesBeforeTheCaret) {
    struct Case {
        const char* name;
        const char* before;
        SurroundingText field;
        bool canGo;
    };
    // The bytes up to the caret must end with the whole of `before`; text after it does not
    // matter. Matching bytes are not enough inside a character: offset 5 in the six bytes of "日本"
    // follows e6 9c, yet the answer is no.
    const Case cases[] = {
        {"trigger at the caret", ";sig", atEnd("x ;sig"), true},
        {"the whole field", ";sig", atEnd(";sig"), true},
        {"keys typed after it", ";sig ok", atEnd("x ;sig ok"), true},
        {"not all of it yet", ";sig ok", atEnd("x ;sig o"), false},
        {"the trigger's last key not yet", ";sig", atEnd("x ;si"), false},
        {"shorter than it", ";sig", atEnd("ig"), false},
        {"text after the caret", ";sig", at("x ;sig tail", 6), true},
        {"caret elsewhere", ";sig", at("x ;sig tail", 5), false},
        {"CJK and emoji", ";日本😀", atEnd("x ;日本😀"), true},
        {"caret inside a character", "\xe6\x9c", at("日本", 5), false},
        {"caret past the end", ";sig", at("x ;sig", 7), false},
        {"empty field", ";sig", atEnd(""), false},
    };
    for (const Case& c : cases) {
        const SurroundingReplacement r(c.before, "Regards");
        EXPECT_EQ(r.canGo(c.field), c.canGo) << c.name;
    }
}

TEST(SurroundingReplacement, DeletesBytesAsTheProtocolCountsThem) {
    EXPECT_EQ(SurroundingReplacement(";sig", "x").deleteLength(), 4u);
    // 1 for the semicolon, 3 each for the two CJK characters, 1 for the space and 4 for the emoji
    // make 12.
    EXPECT_EQ(SurroundingReplacement(";日本 😀", "x").deleteLength(), 12u);
}

TEST(SurroundingReplacement, ShowsOnlyTheFieldWithTheReplacementInPlace) {
    struct Case {
        const char* name;
        const char* before;
        const char* text;
        SurroundingText sentTo;
        SurroundingText now;
        bool shows;
    };
    // In the window row both texts are 15 bytes long: the replacement is 3 bytes longer than the
    // trigger, so "012" has dropped off the front. What remains before the caret still has to
    // agree, which is why "y Regards" fails where "x Regards" passes.
    const Case cases[] = {
        {"replaced", ";sig", "Regards", atEnd("x ;sig"), atEnd("x Regards"), true},
        {"still as it went out", ";sig", "Regards", atEnd("x ;sig"), atEnd("x ;sig"), false},
        {"only deleted so far", ";sig", "Regards", atEnd("x ;sig"), atEnd("x "), false},
        // The text as it went out ends with the replacement already.
        {"replacement ends the trigger, not yet", ";sig", "g", atEnd("x ;sig"), atEnd("x ;sig"),
         false},
        {"replacement ends the trigger, done", ";sig", "g", atEnd("x ;sig"), atEnd("x g"), true},
        {"deleted only, the replacement empty", ";sig", "", atEnd("x ;sig"), atEnd("x "), true},
        // Nothing before the trigger: as it went out, the field could be a window of the text
        // with the replacement in place.
        {"the trigger alone ending like the replacement, not yet", ";sig", "g", atEnd(";sig"),
         atEnd(";sig"), false},
        {"the trigger alone ending like the replacement, done", ";sig", "g", atEnd(";sig"),
         atEnd("g"), true},
        {"only deleted, the text before ending like the replacement", ";sig", "Regards",
         atEnd("x Regards;sig"), atEnd("x Regards"), false},
        {"keys typed after the trigger go with it", ";sig ok", "Regards ok", atEnd("x ;sig ok"),
         atEnd("x Regards ok"), true},
        {"many bytes", ";sig", "日本 😀", atEnd("é ;sig"), atEnd("é 日本 😀"), true},
        {"many bytes replaced", "日本 😀", "é", atEnd("x 日本 😀"), atEnd("x é"), true},
        {"something else before it", ";sig", "Regards", atEnd("x ;sig"), atEnd("y Regards"), false},
        {"text after the caret kept", ";sig", "Regards", at("x ;sig tail", 6),
         at("x Regards tail", 9), true},
        {"text after the caret changed", ";sig", "Regards", at("x ;sig tail", 6),
         at("x Regards fail", 9), false},
        {"caret not after it", ";sig", "Regards", atEnd("x ;sig"), at("x Regards", 3), false},
        // A long text comes as a window around the caret, its start moved by the change.
        {"a window of the text", ";sig", "Regards", atEnd("0123456789 ;sig"),
         atEnd("3456789 Regards"), true},
        {"nothing changes", ";sig", ";sig", atEnd("x ;sig"), atEnd("x ;sig"), true},
    };
    for (const Case& c : cases) {
        SurroundingReplacement r(c.before, c.text);
        // Even a field that already looks right proves nothing until wentOut has given the text to
        // compare with.
        EXPECT_FALSE(r.shows(c.now)) << c.name << ": before it went out";
        // A row whose starting field could not take the replacement would make the check below
        // meaningless, so this ends the test.
        ASSERT_TRUE(r.canGo(c.sentTo)) << c.name;
        r.wentOut(c.sentTo);
        EXPECT_EQ(r.shows(c.now), c.shows) << c.name;
    }
}

} // namespace
} // namespace Platform
