#pragma once

namespace Bridge {

// A platform query that fails counts as "no": nothing escapes the bridge.
template <typename Query> bool answerOrFalse(Query&& query) {
    try {
        return query();
    } catch (...) {
        return false;
    }
}

} // namespace Bridge
