#pragma once

#include <vector>

namespace Platform {

// Calls every handler registered in `handlers` (id → handler), each on a copy, so that a
// handler may register or drop handlers, itself included, while the others are called.
template <typename Handlers, typename... Args>
void callEachHandler(Handlers& handlers, const Args&... args) {
    std::vector<typename Handlers::key_type> ids;
    for (const auto& entry : handlers)
        ids.push_back(entry.first);
    for (const auto& id : ids) {
        auto it = handlers.find(id);
        if (it == handlers.end()) continue; // dropped by an earlier handler
        auto handler = it->second;
        handler(args...);
    }
}

} // namespace Platform
