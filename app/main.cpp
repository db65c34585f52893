#include "app/command_line.h"
#include "app/commands.h"
#include "app/config_store.h"
#include "app/log.h"
#include "app/run_mode.h"
#include "app/usage_text.h"
#include "core/text/language.h"
#include "core/text/preferred_languages.h"

#ifdef VANTREL_HAS_X11
#include "platform/desktop_bus/accessibility_support.h"
#include "platform/desktop_bus/desktop_bus.h"
#include "platform/x11/x11_permissions.h"
#include "platform/x11/x11_secure_input.h"
#endif

#include <memory>
#include <string>
#include <vector>

using namespace App;
using Core::localized;

namespace {

#ifndef VANTREL_HAS_X11
// Without a desktop backend nothing can be posted or heard.
class NoPermissions final : public Platform::Permissions {
public:
    bool accessibilityGranted(bool) override { return false; }
    bool inputMonitoringGranted() override { return false; }
    bool requestInputMonitoring() override { return false; }
};

class NoSecureInput final : public Platform::SecureInput {
public:
    bool isEnabled() override { return false; }
};
#endif

int runCheckOnThisDesktop(const ConfigStore& store) {
#ifdef VANTREL_HAS_X11
    Platform::X11Permissions permissions;
    Platform::X11SecureInput secureInput;
    // Only a reachable display makes the accessibility bus matter.
    if (permissions.accessibilityGranted(false)) {
        Platform::DesktopBus bus;
        return runCheck(store, permissions, secureInput, Platform::accessibilitySupport(bus));
    }
#else
    NoPermissions permissions;
    NoSecureInput secureInput;
#endif
    return runCheck(store, permissions, secureInput);
}

} // namespace

int main(int argc, char** argv) {
    Core::setProcessArguments(argc, argv);
    const std::string usage = usageText();

    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = parseArguments(std::move(arguments));
    if (auto* error = std::get_if<ArgumentError>(&parsed)) {
        log(error->message);
        return 1;
    }
    const Invocation& invocation = std::get<Invocation>(parsed);
    const ConfigStore store(invocation.configURL);
    const std::string& command = invocation.command;

    if (command == "help" || command == "-h" || command == "--help") return runHelp();
    if (command == "init-config") return runInitConfig(store);
    if (command == "validate") return runValidate(store);
    if (command == "check") return runCheckOnThisDesktop(store);
    if (command == "run") return runMode(store);
    log(localized("Unknown command \"" + command + "\".\n\n" + usage,
                  "不認得的指令「" + command + "」。\n\n" + usage));
    return 1;
}
