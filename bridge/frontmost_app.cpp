/*
 * Asks the workspace at each query and keeps no copy, while a subscription made at construction
 * forwards activations to onChange.
 */
#include "bridge/frontmost_app.h"

namespace Bridge {

FrontmostApp::FrontmostApp(Platform::Workspace& workspace) : workspace_(workspace) {
    // Dropped with `this`, so the handler never sees a destroyed tracker.
    observer_ = workspace_.observeActivations(
        [this](const std::optional<Platform::RunningApplication>& app) {
            // Looked up at each activation, so the handler may be set after construction.
            if (!onChange) return;
            onChange(app ? app->bundleID : std::nullopt);
        });
}

std::optional<std::string> FrontmostApp::bundleID() const {
    auto app = workspace_.frontmostApplication();
    return app ? app->bundleID : std::nullopt;
}

std::optional<std::int32_t> FrontmostApp::processID() const {
    auto app = workspace_.frontmostApplication();
    // Nothing in front gives an absent process, not zero.
    if (!app) return std::nullopt;
    return app->processID;
}

} // namespace Bridge
