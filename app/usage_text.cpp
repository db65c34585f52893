#include "app/usage_text.h"

#include "core/text/language.h"

namespace App {

using Core::localized;

std::string usageText() {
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

std::string permissionsGuidance() {
    return localized(
        "Two permissions are required. Run Vantrel inside your X11 session (DISPLAY must be set):\n"
        "  1. Accessibility: to send the backspace and paste keystrokes (the XTEST extension)\n"
        "  2. Input Monitoring: to detect triggers (the RECORD extension)\n"
        "If a permission still shows as missing once the display is there, quit and reopen the "
        "app.\n"
        "If the X server lacks XTEST or RECORD, enable the extension in its configuration (see "
        "README),\n"
        "or run the app in a desktop session whose X server has both.",
        "需要兩項權限才能運作，請在 X11 桌面工作階段中執行本程式（須設定 DISPLAY）：\n"
        "  1. 輔助使用（Accessibility）：用來送出回刪與貼上按鍵（XTEST 擴充功能）\n"
        "  2. 輸入監控（Input Monitoring）：用來偵測觸發詞（RECORD 擴充功能）\n"
        "顯示器可用後若仍顯示缺少權限，請結束並重新開啟本程式。\n"
        "X 伺服器缺少 XTEST 或 RECORD 時，在其設定中啟用該擴充功能（見 "
        "README），或改在兩者皆具備的桌面工作階段中執行本程式。");
}

} // namespace App
