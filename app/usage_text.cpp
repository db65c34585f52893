#include "app/usage_text.h"

#include "core/text/language.h"

namespace App {

using Core::localized;

std::string usageText() {
    return localized(
        "Usage: Vantrel [command] [--config path]\n"
        "\n"
        "Commands:\n"
        "  run          Run in the background with a menu bar icon (default)\n"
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
        "  run          常駐執行並顯示 Menu Bar 圖示（預設）\n"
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
        "Two permissions are required. Enable them in System Settings → Privacy & Security:\n"
        "  1. Accessibility: to send the backspace and paste keystrokes\n"
        "  2. Input Monitoring: to detect triggers\n"
        "If a permission still shows as missing after granting it, quit and reopen the app.\n"
        "If permissions stop working after a rebuild, sign with a fixed certificate (see "
        "README),\n"
        "or remove the app from the list and add it again.",
        "需要兩項權限才能運作，請到「系統設定 → 隱私權與安全性」開啟：\n"
        "  1. 輔助使用（Accessibility）：用來送出回刪與貼上按鍵\n"
        "  2. 輸入監控（Input Monitoring）：用來偵測觸發詞\n"
        "授權後若仍顯示缺少權限，請結束並重新開啟本程式。\n"
        "重新編譯後權限失效時，用固定憑證簽章（見 README），或在清單中移除本程式後重新加入。");
}

} // namespace App
