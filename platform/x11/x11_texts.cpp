/*
 * Builds the English and Chinese wording for missing permissions and for a lost display
 * connection, each pair handed to localized() as a whole.
 */
#include "platform/x11/x11_texts.h"

#include "core/text/language.h"

namespace Platform {

using Core::localized;

DesktopTexts x11Texts() {
    DesktopTexts texts;
    // Adjacent literals join into one string, so a line ends only where \n is written; pieces
    // without it continue the same sentence. Both languages carry the same numbered points and
    // name the same extensions, so a change to one needs its counterpart in the other.
    texts.permissionsGuidance = localized(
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
    texts.connectionLost = localized("Lost the connection to the X display; Vantrel stops",
                                     "與 X 顯示器的連線已中斷，Vantrel 結束");
    return texts;
}

} // namespace Platform
