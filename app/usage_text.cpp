/*
 * Builds the command-line help as one string, with localized() given an English and a Chinese
 * text. Adjacent literals join without a break, so each printed line carries its own line feed,
 * and neither text ends with one.
 */
#include "app/usage_text.h"

#include "core/text/language.h"

namespace App {

using Core::localized;

std::string usageText() {
    // Both texts must be changed together, as nothing compares them. The default path is written
    // out by hand and has to match defaultConfigLocation().
    return localized(
        "Usage: Vantrel [command] [--config path]\n"
        "\n"
        "Commands:\n"
        "  run          Run in the background with a tray icon (default)\n"
        "  validate     Check the config file and list snippets and warnings\n"
        "  check        Show permissions, Secure Input, and config file status\n"
        "  init-config  Write the template if the config file does not exist\n"
        "  help         Show this help\n"
        "\n"
        "Default config location: ~/.config/vantrel/config.yaml\n"
        "The interface follows the system language; to override: -AppleLanguages \"(en)\" or "
        "\"(zh-Hant)\"",
        "用法：Vantrel [指令] [--config 路徑]\n"
        "\n"
        "指令：\n"
        "  run          常駐執行並顯示系統匣圖示（預設）\n"
        "  validate     檢查設定檔，列出片段與警告\n"
        "  check        顯示權限、安全輸入與設定檔狀態\n"
        "  init-config  設定檔不存在時寫入範本\n"
        "  help         顯示這份說明\n"
        "\n"
        "設定檔預設位置：~/.config/vantrel/config.yaml\n"
        "介面語言跟隨系統；指定語言：-AppleLanguages \"(en)\" 或 \"(zh-Hant)\"");
}

} // namespace App
