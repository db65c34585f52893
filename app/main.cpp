/*
 * Turns the command line into one command call and its exit status. Parsing yields either an
 * error, which is logged and ends with 1, or an invocation, whose configURL sets up the store
 * passed to the commands that need it. For check, a desktop is opened here first; run gets just
 * the store.
 */
#include "app/command_line.h"
#include "app/commands.h"
#include "app/config_store.h"
#include "app/log.h"
#include "app/run_mode.h"
#include "app/usage_text.h"
#include "bridge/instance_lock.h"
#include "core/text/language.h"
#include "core/text/preferred_languages.h"
#include "platform/backend_choice/open_desktop.h"

#include <memory>
#include <string>
#include <vector>

using namespace App;
using Core::localized;

namespace {

// Asks the same desktop run mode would get.
int runCheckOnThisDesktop(const ConfigStore& store) {
    // Asked before the desktop opens, because the answer decides whether the second note callback
    // logs or stays empty, and runCheck needs it as well.
    const bool instanceRunning =
        Bridge::InstanceLock::heldElsewhere(Bridge::InstanceLock::defaultPath());
    const auto say = [](const std::string& line) { log(line); };
    // Beside our running instance, what holds the keys is that instance (runCheck says so),
    // not another program.
    auto desktop =
        Platform::openDesktop(say, instanceRunning ? Platform::DesktopChooser::Note{}
                                                   : Platform::DesktopChooser::Note{say});
    const Platform::Services services = desktop->services();
    return runCheck(store, *services.permissions, *services.secureInput,
                    services.accessibility->support(), services.texts.permissionsGuidance,
                    instanceRunning);
}

} // namespace

int main(int argc, char** argv) {
    Core::setProcessArguments(argc, argv);
    const std::string usage = usageText();

    // Skips the program name. With argc 0 there is none, so the range starts at argv itself and is
    // empty rather than starting past its end.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = parseArguments(std::move(arguments));
    if (auto* error = std::get_if<ArgumentError>(&parsed)) {
        log(error->message);
        return 1;
    }
    // Refers into parsed, which must stay alive and unmoved while invocation and command are in
    // use.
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
