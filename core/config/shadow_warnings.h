#pragma once

#include <string>
#include <vector>

namespace Core::ShadowWarnings {

// One warning per trigger that can never fire because another trigger completes first
// while it is typed. The triggers are the accepted ones, in configuration order.
std::vector<std::string> find(const std::vector<std::string>& triggers);

} // namespace Core::ShadowWarnings
