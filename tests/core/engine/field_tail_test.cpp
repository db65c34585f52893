/*
 * Checks how the end of a text field is repaired when the user's keys land among injected ones. A
 * FieldTail starts with the number of trigger characters in the field; ours() and userCharacter()
 * are then called in the order the keys landed. fixTo() compares what is left with the wanted
 * characters and answers with a count of Backspaces and the characters to type after them.
 */
#include "core/engine/field_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using Core::FieldTail;
using Kind = FieldTail::OurKey::Kind;

FieldTail::OurKey bs() {
    return {Kind::backspace, {}};
}
FieldTail::OurKey key(const char* c) {
    return {Kind::character, c};
}

TEST(FieldTail, FixFollowsWhereEachKeyLanded) {
    struct Case {
        const char* name;
        std::vector<std::variant<FieldTail::OurKey, std::string>> order; // string: the user's
        std::vector<std::string> wanted;
        std::size_t backspaces;
        std::vector<std::string> characters;
    };
    // The shared start stays: with "a", "1", "b" in the field and "a", "b", "1" wanted, two
    // Backspaces remove "1" and "b", then "b" and "1" are typed.
    const std::vector<Case> cases = {
        {"nothing done yet: the trigger goes", {}, {"R"}, 2, {"R"}},
        {"typed ahead is erased with it", {std::string("1")}, {"R", "1"}, 3, {"R", "1"}},
        {"all in place", {bs(), bs(), key("R")}, {"R"}, 0, {}},
        {"a key among our Backspaces is eaten and spares a trigger character",
         {bs(), std::string("1"), bs(), key("R")},
         {"R", "1"},
         2,
         {"R", "1"}},
        {"a key among our letters",
         {bs(), bs(), key("a"), std::string("1"), key("b")},
         {"a", "b", "1"},
         2,
         {"b", "1"}},
        {"after ours it stands right", {bs(), bs(), key("a"), std::string("1")}, {"a", "1"}, 0, {}},
        {"a paste counts as its characters",
         {bs(), bs(), FieldTail::OurKey{Kind::paste, "台北"}, std::string("1")},
         {"台", "北", "1"},
         0,
         {}},
    };
    for (const Case& c : cases) {
        FieldTail tail(2);
        for (const auto& step : c.order) {
            if (const auto* mine = std::get_if<FieldTail::OurKey>(&step))
                tail.ours(*mine);
            else
                tail.userCharacter(std::get<std::string>(step));
        }
        const FieldTail::Fix fix = tail.fixTo(c.wanted);
        EXPECT_EQ(fix.backspaces, c.backspaces) << c.name;
        EXPECT_EQ(fix.characters, c.characters) << c.name;
    }
}

TEST(FieldTail, RemembersTheUsersCharactersEatenOrNot) {
    FieldTail tail(1);
    tail.userCharacter("1");
    tail.ours(bs());
    tail.ours(bs());
    tail.userCharacter("2");
    // The first Backspace ate "1" and the second the trigger character, so the field holds just
    // "2", yet typed() still lists the eaten key.
    EXPECT_EQ(tail.typed(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(tail.size(), 1u);
}

} // namespace
