/*
 * Cuts the recognised options out of the argument list, values included, so that a single word at
 * most is left as the command. That word is not checked here.
 */
#include "app/command_line.h"

#include "app/paths.h"
#include "app/usage_text.h"
#include "core/text/language.h"

#include <algorithm>

namespace App {

using Core::localized;

std::variant<Invocation, ArgumentError> parseArguments(std::vector<std::string> arguments) {
    Invocation invocation{"run", defaultConfigLocation()};

    auto config = std::find(arguments.begin(), arguments.end(), "--config");
    if (config != arguments.end()) {
        if (config + 1 == arguments.end())
            return ArgumentError{localized("--config requires a path", "--config 後面要接路徑")};
        invocation.configURL = configLocation(*(config + 1));
        // The path is read before this, since erasing invalidates the iterator. With "--config a
        // --config b", the second pair stays and is refused below as too many arguments.
        arguments.erase(config, config + 2);
    }

    std::erase_if(arguments, [](const std::string& a) { return a.rfind("-psn", 0) == 0; });

    auto languages = std::find(arguments.begin(), arguments.end(), "-AppleLanguages");
    if (languages != arguments.end())
        arguments.erase(languages, languages + (languages + 1 == arguments.end() ? 1 : 2));

    if (arguments.size() > 1)
        return ArgumentError{localized("Too many arguments.\n\n", "參數太多。\n\n") + usageText()};
    if (!arguments.empty()) invocation.command = arguments.front();
    return invocation;
}

} // namespace App
