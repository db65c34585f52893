/*
 * Restarts the program through a detached shell when it runs from a bundle, else by a restart
 * request, then ends the main loop.
 */
#include "bridge/relauncher.h"

#include <optional>

namespace Bridge::Relauncher {

namespace {

bool hasAppExtension(std::string path) {
    // Trailing slashes go first, so "/Apps/X.app/" still gives the name "X.app"; the size check
    // keeps a lone "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.find_last_of('.');
    // A leading dot names a hidden file, not an extension.
    return dot != std::string::npos && dot > 0 && name.substr(dot + 1) == "app";
}

std::optional<std::string> bundleToReopen(Platform::Process& process) {
    auto path = process.bundlePath();
    if (!path || !hasAppExtension(*path)) return std::nullopt;
    return path;
}

} // namespace

bool canRelaunch(Platform::Process& process) {
    return bundleToReopen(process).has_value();
}

std::vector<std::string> shellArguments(std::int32_t processID, const std::string& bundlePath) {
    // After -c, the word following the script becomes $0, which makes the process ID $1 and the
    // path $2.
    return {"-c", script, "vantrel-relaunch", std::to_string(processID), bundlePath};
}

bool relaunch(Platform::Process& process, Platform::MainLoop& mainLoop) {
    if (auto bundle = bundleToReopen(process)) {
        // Returning before terminate() keeps this process running when no shell is there to reopen
        // it.
        if (!process.spawnDetached(shell, shellArguments(process.processID(), *bundle)))
            return false;
    } else {
        process.requestRestart();
    }
    mainLoop.terminate();
    return true;
}

} // namespace Bridge::Relauncher
