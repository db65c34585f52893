/*
 * Carries out the command-line commands, printing results with printLine and handing the errors
 * that end a command to log. Exceptions from the configuration store are caught here and become
 * text through errorMessage, so a command reports a bad file instead of ending the process. The
 * commands share no state: each works on the store it is given, and the return value is the exit
 * status, 0 for success and 1 for failure.
 */
#include "app/commands.h"

#include "app/error_message.h"
#include "app/log.h"
#include "app/output.h"
#include "app/usage_text.h"
#include "bridge/permission_queries.h"
#include "bridge/secure_input_query.h"
#include "core/config/config_error.h"
#include "core/engine/injection_planner.h"
#include "core/engine/variable_renderer.h"
#include "core/text/grapheme.h"
#include "core/text/language.h"

#include <chrono>
#include <string>

namespace App {

using namespace Core;

int runHelp() {
    printLine(usageText());
    return 0;
}

// An existing file counts as success, so a second run also returns 0; only an exception from the
// store gives 1.
int runInitConfig(const ConfigStore& store) {
    try {
        const std::string path = store.displayPath();
        if (store.createDefaultIfMissing())
            printLine(localized("Created " + path, "已建立 " + path));
        else
            printLine(
                localized(path + " already exists; left unchanged", path + " 已存在，未變更"));
        return 0;
    } catch (const std::exception& e) {
        log(errorMessage(e));
        return 1;
    }
}

// Loads the configuration once and lists what it holds. A file that fails to load ends the command
// with 1 before anything is printed; warnings alone are shown and still give 0.
int runValidate(const ConfigStore& store) {
    Config config;
    try {
        config = store.load();
    } catch (const std::exception& e) {
        log(errorMessage(e));
        return 1;
    }
    const std::string path = store.displayPath();
    printLine(localized("Config file " + path + " is valid", "設定檔 " + path + " 正確"));
    const std::string s = std::to_string(config.snippets.size());
    const std::string b = std::to_string(config.blacklist.size());
    const std::string o = std::to_string(config.overrides.size());
    printLine(localized(s + " snippets, " + b + " blacklisted apps, " + o + " app overrides",
                        "片段 " + s + " 則、黑名單 " + b + " 筆、App 覆寫 " + o + " 筆"));
    // Overrides without a paste shortcut of their own are included in the count above but get no
    // line here.
    for (const AppOverride& override : config.overrides)
        if (override.pasteShortcut) {
            const std::string shortcut(rawValue(*override.pasteShortcut));
            printLine(localized("  " + override.bundleID + "  pastes with " + shortcut,
                                "  " + override.bundleID + "  以 " + shortcut + " 貼上"));
        }

    // One instant, zone and locale for the whole listing.
    const auto now = std::chrono::system_clock::now();
    const std::string timeZone = VariableRenderer::currentTimeZone();
    const std::string locale = VariableRenderer::currentLocale();
    for (const Snippet& snippet : config.snippets) {
        // Rendering comes first because the mode and the length below are worked out from the text
        // that would be inserted, not from the template with its variables. The text itself is not
        // printed.
        const std::string text = VariableRenderer::render(snippet.replace, now, timeZone, locale);
        // The snippet's own mode goes to the planner when it has one, otherwise the default from
        // the settings. Application overrides play no part, so in an application that has one the
        // mode used may differ from the one listed.
        const InjectionMode mode =
            InjectionPlanner::mode(text, snippet.mode.value_or(config.settings.defaultMode),
                                   config.settings.keysMaxLength);
        // Counted in graphemes, not bytes: "字" takes three bytes in UTF-8 and counts as one.
        const std::string n = std::to_string(graphemeCount(text));
        const std::string m(rawValue(mode));
        const std::string trigger(snippet.trigger);
        printLine(localized("  " + trigger + "  →  " + m + ", " + n + " characters",
                            "  " + trigger + "  →  " + m + "，" + n + " 字"));
    }
    for (const std::string& warning : config.warnings)
        printLine(localized("Warning: " + warning, "警告：" + warning));
    return 0;
}

// Runs every check even after one has failed, so the user sees the whole state at once. Only
// Accessibility and Input Monitoring decide the exit status.
int runCheck(const ConfigStore& store, Platform::Permissions& permissions,
             Platform::SecureInput& secureInput,
             std::optional<Platform::AccessibilitySupport> support,
             const std::string& permissionsGuidance, bool instanceRunning) {
    const bool accessibility = Bridge::Permissions::accessibilityGranted(permissions, false);
    bool inputMonitoring = Bridge::Permissions::inputMonitoringGranted(permissions);
    const auto mark = [](bool ok) { return std::string(ok ? "✓ " : "✗ "); };

    printLine(mark(accessibility) + localized("Accessibility", "輔助使用（Accessibility）"));
    // All three conditions are needed: without a running instance, or where several programs can
    // listen, a refusal is reported as a missing permission. Setting the flag also lets the final
    // test return 0.
    if (!inputMonitoring && instanceRunning && permissions.listeningIsExclusive()) {
        // Our own running instance holds what this one would need: not a missing permission.
        inputMonitoring = true;
        printLine(mark(true) +
                  localized("Input Monitoring: in use by the Vantrel already running (its log "
                            "says so if another input method holds the keyboard instead)",
                            "輸入監控（Input Monitoring）：由已在執行的 Vantrel 使用"
                            "（若鍵盤其實被其他輸入法占用，其記錄會說明）"));
    } else {
        printLine(mark(inputMonitoring) +
                  localized("Input Monitoring", "輸入監控（Input Monitoring）"));
    }
    if (Bridge::SecureInput::isEnabled(secureInput))
        printLine("✗ " + localized("Secure Input is on; the event tap is blocked by the system",
                                   "安全輸入（Secure Input）開啟中，Event Tap 會被系統遮蔽"));
    else
        printLine("✓ " + localized("Secure Input is off", "安全輸入（Secure Input）未開啟"));
    // The failure is caught here so that the checks below still run. It prints a line but leaves
    // the exit status alone.
    try {
        const Config config = store.load();
        const std::string path = store.displayPath();
        const std::string s = std::to_string(config.snippets.size());
        printLine(localized("✓ Config file " + path + ": " + s + " snippets",
                            "✓ 設定檔 " + path + "：" + s + " 則片段"));
    } catch (const std::exception& e) {
        const std::string reason = errorMessage(e);
        printLine(localized("✗ Config file: " + reason, "✗ 設定檔：" + reason));
    }
    if (support) {
        // The bus comes first: without it, the state of the desktop's switch would make no
        // difference to the user.
        if (!support->busReachable)
            printLine("✗ " + localized("No accessibility bus: password fields, lists and buttons "
                                       "cannot be recognised",
                                       "沒有輔助使用匯流排：無法辨識密碼欄、清單與按鈕"));
        else if (support->toolkitsEnabled == false)
            printLine("✗ " + localized("The desktop's accessibility switch is off: password "
                                       "fields of Qt and Chromium-based applications cannot be "
                                       "recognised",
                                       "桌面的輔助使用開關未開啟：無法辨識 Qt 與 Chromium "
                                       "類應用程式的密碼欄"));
        else
            printLine("✓ " + localized("Accessibility bus: password fields are recognised",
                                       "輔助使用匯流排：可辨識密碼欄"));
    }
    // With both permissions present the result is 0, even if Secure Input is on or the
    // configuration failed to load. The guidance is printed only past this point, after a blank
    // line.
    if (accessibility && inputMonitoring) return 0;
    if (!permissionsGuidance.empty()) printLine("\n" + permissionsGuidance);
    return 1;
}

} // namespace App
