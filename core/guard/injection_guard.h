#pragma once

#include "core/guard/focus_snapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

namespace Core::InjectionGuard {

// Roles of elements that take no typed text: lists, tables, buttons and the like.
const std::unordered_set<std::string>& nonTextRoles();

// Whether text may go into the focus described by `at`, for a trigger typed in the process
// `triggeredIn`.
bool canInject(const FocusSnapshot& at, std::optional<std::int32_t> triggeredIn);

} // namespace Core::InjectionGuard
