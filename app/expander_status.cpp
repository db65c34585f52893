/*
 * Reduces the status fields to one sentence in English or Chinese. The checks run in order and the
 * first that holds returns, hiding those below it: with a permission missing and expansion paused,
 * only the permission is reported. The snippet count appears when no check holds.
 */
#include "app/expander_status.h"

#include "core/text/language.h"

namespace App {

using Core::localized;

namespace {

// The separator goes before each part except the first, so an empty list gives an empty string and
// {"A", "B"} with ", " gives "A, B".
std::string join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

} // namespace

std::string ExpanderStatus::summary() const {
    if (restartRequired)
        return localized("Permissions granted; quit and reopen Vantrel to apply them",
                         "已取得權限，請結束並重新開啟 Vantrel 才會生效");
    if (!missingPermissions.empty())
        return localized("Missing permissions: " + join(missingPermissions, ", "),
                         "缺少權限：" + join(missingPermissions, "、"));
    if (!listening) return localized("Not listening to the keyboard yet", "尚未開始監聽鍵盤");
    if (paused) return localized("Paused", "已暫停");
    if (!enabledInConfig)
        return localized("Disabled in config (settings.enabled: false)",
                         "設定檔已停用（settings.enabled: false）");
    if (secureInput)
        return localized("Secure Input is on; expansion is unavailable for now",
                         "安全輸入開啟中，暫時無法展開");
    const std::string n = std::to_string(snippetCount);
    return localized("Running (" + n + " snippets)", "執行中（" + n + " 則片段）");
}

} // namespace App
