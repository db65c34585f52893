/*
 * Builds a reproducible YAML configuration of unique triggers for load measurements. Each pass of
 * one loop draws a trigger, either short, grown from an earlier long one or fresh, and starts over
 * when it does not fit or was seen before. Long triggers are remembered as material for later
 * ones.
 */
#include "bench/large_config.h"

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace VantrelBench {

std::string largeConfig(std::size_t targetBytes) {
    const std::string consonants = "kstnhmyrwgzdbp";
    const std::string vowels = "aeiou";
    const std::string shortCharacters = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    std::mt19937 random(7);
    auto pick = [&](const std::string& from) { return from[random() % from.size()]; };
    auto syllables = [&](std::string& out, std::size_t length) {
        while (out.size() < length) {
            out += pick(consonants);
            out += pick(vowels);
        }
        // Syllables come in pairs and can overshoot by one character, which is cut here.
        out.resize(length);
    };

    std::string text = "settings:\n  default_mode: clipboard\n  keys_max_length: 40\nsnippets:\n";
    std::set<std::string> seen;
    std::vector<std::string> longTriggers;
    while (true) {
        std::size_t length = 2 + random() % 63;
        std::string trigger = ";";
        unsigned kind = random() % 20;
        if (length <= 8) {
            while (trigger.size() < length)
                trigger += pick(shortCharacters);
        } else if (kind < 3 && !longTriggers.empty()) { // extends an earlier trigger
            trigger = longTriggers[random() % longTriggers.size()];
            if (trigger.size() >= 64) continue;
            // Grows by 1 to 8 characters, capped at 64: a trigger of 60 ends between 61 and 64.
            syllables(trigger, std::min<std::size_t>(64, trigger.size() + 1 + random() % 8));
        } else if (kind < 5 && !longTriggers.empty()) { // contains one
            const std::string& inner = longTriggers[random() % longTriggers.size()];
            if (inner.size() > 60) continue;
            // Leaves room for the inner trigger and one vowel: with 60 inside, the prefix is 1 or
            // 2 long and the whole 62 or 63.
            syllables(trigger, 1 + random() % (64 - inner.size() - 2));
            trigger += inner;
            trigger += pick(vowels);
        } else {
            syllables(trigger, length);
        }
        if (!seen.insert(trigger).second) continue;
        if (trigger.size() > 8) longTriggers.push_back(trigger);
        std::string entry = "  - trigger: \"" + trigger + "\"\n    replace: \"expansion of " +
                            trigger.substr(0, 12) + " with {{date}}\"\n";
        if (text.size() + entry.size() > targetBytes) break;
        text += entry;
    }
    return text;
}

} // namespace VantrelBench
