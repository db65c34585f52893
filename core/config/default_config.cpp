/*
 * Stores two complete starter configurations as raw string literals and picks one by language. The
 * overload without an argument asks for the current language and passes it to the other one, so
 * the choice is made in a single place. Both literals have static storage: a returned view needs
 * no allocation and stays valid for the whole run. Everything between the tpl delimiters is data,
 * including the # lines, which become comments only in the user's YAML. Quotes and parentheses may
 * stand there unescaped, since only the closing parenthesis followed by tpl and a quote ends the
 * text.
 */
#include "core/config/default_config.h"

namespace Core::DefaultConfig {

namespace {

// clang-format off
constexpr std::string_view english = R"tpl(# Vantrel config file
# After editing, choose "Reload Config" from the tray icon's menu, or run `Vantrel validate` to check it first.
# Only a YAML subset is supported: key: value, - lists, quoted strings, | and > block text, # comments.

settings:
  enabled: true
  # Default injection method: clipboard (paste via the clipboard) or keys (simulate keystrokes).
  # Text with CJK characters, emoji, multiple lines, or longer than keys_max_length always uses clipboard.
  default_mode: clipboard
  keys_max_length: 32
  # How long to wait after writing the clipboard before sending Ctrl+V (milliseconds, max 10000).
  pre_paste_delay_ms: 30
  # How long to wait after sending Ctrl+V before restoring the clipboard (milliseconds, max 10000).
  restore_delay_ms: 150
  # Whether to expand while an input method (Zhuyin, Cangjie, Pinyin, etc.) is active.
  # Backspace counts are unreliable while composing, so this is off by default.
  expand_when_ime_active: false

apps:
  # Apps where expansion is disabled (application IDs or WM_CLASS classes; a trailing * matches a prefix).
  # Ctrl+V does not paste inside remote desktops and virtual machines, so listing them is recommended.
  blacklist:
    - org.remmina.Remmina
    - Remote-viewer
    - Virt-manager
    - VirtualBox Machine
    - xfreerdp
  # Per-app injection method and delays; omitted fields fall back to settings.
  # Electron / Chromium apps handle paste more slowly; longer delays are more reliable.
  overrides:
    - bundle_id: Code
      pre_paste_delay_ms: 50
      restore_delay_ms: 300
    - bundle_id: Slack
      pre_paste_delay_ms: 50
      restore_delay_ms: 300
  # Terminals are pasted into with their own shortcut (Ctrl+V does not paste there).
  # paste_shortcut names it for any app: ctrl+v, ctrl+shift+v, or shift+insert (pastes the
  # primary selection, as xterm and urxvt do). E.g. an xterm whose resources bind Ctrl+Shift+V:
  #   - bundle_id: XTerm
  #     paste_shortcut: ctrl+shift+v

# Start triggers with ; or : to avoid firing them during normal typing.
# Variables: {{date}}, {{time}}, {{datetime}}, {{date:yyyy/MM/dd HH:mm}}
snippets:
  - trigger: ";mail"
    replace: someone@example.com
    mode: keys

  - trigger: ";date"
    replace: "{{date}}"

  - trigger: ";now"
    replace: "{{datetime}}"

  - trigger: ";sig"
    # |- keeps line breaks but drops the trailing newline
    replace: |-
      Best regards,
      Someone)tpl";

// Keep the keys, values and list order equal to the English text and translate only the # lines. A
// change such as restore_delay_ms from 150 to 200 has to be made in both, or the two languages
// would decode to different Configs. That is also why the sample signature stays in English here:
// it is a snippet's value, not a comment. Indentation counts as well, since it decides which
// mapping or block text a line belongs to.
constexpr std::string_view traditionalChinese = R"tpl(# Vantrel 設定檔
# 修改後從系統匣圖示的選單選「重新載入設定」，或執行 `Vantrel validate` 先檢查。
# 只支援 YAML 子集：key: value、- 清單、引號字串、| 與 > 區塊文字、# 註解。

settings:
  enabled: true
  # 預設注入方式：clipboard（剪貼簿貼上）或 keys（逐字模擬按鍵）。
  # 內容含中文、Emoji、多行或超過 keys_max_length 時，一律強制改走 clipboard。
  default_mode: clipboard
  keys_max_length: 32
  # 寫入剪貼簿後等多久才送 Ctrl+V（毫秒，上限 10000）。
  pre_paste_delay_ms: 30
  # 送出 Ctrl+V 後等多久才還原剪貼簿（毫秒，上限 10000）。
  restore_delay_ms: 150
  # 注音、倉頡、拼音等輸入法啟用時是否仍要展開。組字中回刪的字數對不上，預設不展開。
  expand_when_ime_active: false

apps:
  # 停用展開的 App（應用程式 ID 或 WM_CLASS 類別；結尾可用 * 比對前綴）。
  # 遠端桌面與虛擬機裡 Ctrl+V 不是貼上，建議列入。
  blacklist:
    - org.remmina.Remmina
    - Remote-viewer
    - Virt-manager
    - VirtualBox Machine
    - xfreerdp
  # 依 App 覆寫注入方式與延遲；沒寫的欄位沿用 settings。
  # Electron / Chromium 類 App 處理貼上較慢，延遲拉長較穩。
  overrides:
    - bundle_id: Code
      pre_paste_delay_ms: 50
      restore_delay_ms: 300
    - bundle_id: Slack
      pre_paste_delay_ms: 50
      restore_delay_ms: 300
  # 終端機改用各自的貼上快捷鍵（在終端機裡 Ctrl+V 不是貼上）。
  # paste_shortcut 可為任何 App 指定：ctrl+v、ctrl+shift+v 或 shift+insert（貼上主要選取區，
  # 如 xterm 與 urxvt）。例如在 resources 裡把 Ctrl+Shift+V 設為貼上的 xterm：
  #   - bundle_id: XTerm
  #     paste_shortcut: ctrl+shift+v

# 觸發詞建議以 ; 或 : 開頭，避免一般打字誤觸。
# 可用變數：{{date}}、{{time}}、{{datetime}}、{{date:yyyy/MM/dd HH:mm}}
snippets:
  - trigger: ";mail"
    replace: someone@example.com
    mode: keys

  - trigger: ";date"
    replace: "{{date}}"

  - trigger: ";now"
    replace: "{{datetime}}"

  - trigger: ";sig"
    # |- 保留換行但不留結尾換行
    replace: |-
      Best regards,
      Someone)tpl";
// clang-format on

} // namespace

// Each language other than traditionalChinese gets the English text, so a new Language value works
// here before it has a translation of its own.
std::string_view yaml(Language language) {
    return language == Language::traditionalChinese ? traditionalChinese : english;
}

// The language is asked for on each call and not remembered, so two calls can return different
// texts if it changes in between. A view obtained earlier stays valid.
std::string_view yaml() {
    return yaml(Language::current());
}

} // namespace Core::DefaultConfig
