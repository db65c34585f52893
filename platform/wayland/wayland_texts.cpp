/*
 * Turns what a compositor offers into log lines and guidance in the process language. Small
 * helpers name one item or make one marked line, and the exported functions join them into a
 * single sentence or a list. Nothing is kept between calls: results follow from the offer, the
 * language, whether the Wayland desktop is built in and, when no compositor answers, the
 * environment.
 */
#include "platform/wayland/wayland_texts.h"

#include "core/text/language.h"
#include "platform/wayland/wayland_desktop_available.h"

#include <cstdlib>
#include <vector>

namespace Platform {

using Core::localized;
using InputMethod = CompositorOffer::InputMethod;

namespace {

// Used both for the log's list of missing things and for the marked list, so an item reads the
// same in both.
std::string inputMethodName() {
    return localized("input method (input-method-v2)", "輸入法（input-method-v2）");
}
std::string virtualKeyboardName() {
    return localized("virtual keyboard (virtual-keyboard-v1)", "虛擬鍵盤（virtual-keyboard-v1）");
}
std::string seatName() {
    return localized("seat (wl_seat)", "輸入座（wl_seat）");
}

// The end of a sentence, without a capital or a full stop: callers put it after text that ends in
// a comma, as in "are not reached, only X11 windows (through XWayland)".
std::string onlyXWayland() {
    return localized("only X11 windows (through XWayland)", "只能觸及（經由 XWayland 的）X11 視窗");
}

// The separator goes before each name but the first, which finds `all` still empty: two names a
// and b give "a, b" in English and "a、b" in Chinese. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& name : names)
        all += (all.empty() ? "" : localized(", ", "、")) + name;
    return all;
}

// Brings its own indent and the space after the sign, so callers append the item's name directly.
std::string mark(bool ok) {
    return ok ? "  ✓ " : "  ✗ ";
}

// `unasked` gets a tick because the protocol is offered, though whether the seat's input method is
// free is not known then. `taken` gets a cross although the protocol is there, since it cannot be
// used.
std::string inputMethodLine(InputMethod state) {
    switch (state) {
    case InputMethod::absent:
        return mark(false) + inputMethodName();
    case InputMethod::unasked:
        return mark(true) + inputMethodName() + localized(": not asked", "：未詢問");
    case InputMethod::free:
        return mark(true) + inputMethodName() + localized(": free", "：空閒");
    // Leaves the switch for the return below, which gives the function a result after the switch
    // as well.
    case InputMethod::taken:
        break;
    }
    return mark(false) + inputMethodName() +
           localized(": taken by another input method (IBus, Fcitx5…); Vantrel does not take it "
                     "from it: quit that one to let Vantrel hear your typing",
                     "：已被其他輸入法（IBus、Fcitx5…）占用；Vantrel 不會搶用，"
                     "結束該輸入法才能讓 Vantrel 偵測輸入");
}

// Vantrel speaks the wlr protocols; the ext ones alone are named as not used yet.
std::string dataControlLine(const CompositorOffer& offer) {
    // The wlr protocol is tested first, so a compositor that offers both gets the tick, and the
    // line about ext alone is reached only when wlr is absent.
    if (offer.wlrDataControl)
        return mark(true) +
               localized("clipboard access (wlr data-control)", "剪貼簿存取（wlr data-control）");
    if (offer.extDataControl)
        return mark(false) +
               localized(
                   "clipboard access: only ext data-control, which Vantrel does not use "
                   "yet: pasted snippets cannot work",
                   "剪貼簿存取：只有 Vantrel 尚未使用的 ext data-control：無法以貼上方式展開片段");
    return mark(false) + localized("clipboard access (data-control): pasted snippets cannot work",
                                   "剪貼簿存取（data-control）：無法以貼上方式展開片段");
}

// Chooses in the same order as `dataControlLine`: wlr gives a tick, ext alone a cross with its
// reason, neither a cross with the general name.
std::string toplevelLine(const CompositorOffer& offer) {
    if (offer.wlrForeignToplevel)
        return mark(true) + localized("the active window's app id (wlr foreign-toplevel)",
                                      "使用中視窗的 app id（wlr foreign-toplevel）");
    if (offer.extToplevelList)
        return mark(false) +
               localized("the active window's app id: only ext-foreign-toplevel-list, which "
                         "Vantrel does not use yet: per-application rules cannot apply",
                         "使用中視窗的 app id：只有 Vantrel 尚未使用的 ext-foreign-toplevel-list："
                         "無法套用依應用程式的規則");
    return mark(false) +
           localized("the active window's app id (foreign-toplevel): per-application rules cannot "
                     "apply",
                     "使用中視窗的 app id（foreign-toplevel）：無法套用依應用程式的規則");
}

// Only an absent input method counts as missing; one that is taken is still offered and has its
// own sentence in `waylandLacking`. With no input method and no virtual keyboard but a seat, the
// result holds the first two names, in that order.
std::vector<std::string> missingNeeds(const CompositorOffer& offer) {
    std::vector<std::string> missing;
    if (offer.inputMethod == InputMethod::absent) missing.push_back(inputMethodName());
    if (!offer.virtualKeyboard) missing.push_back(virtualKeyboardName());
    if (!offer.seat) missing.push_back(seatName());
    return missing;
}

} // namespace

// The order of the cases matters: `offer` may be read only once it is known to hold a value, and
// each later sentence takes for granted that the earlier obstacles are ruled out. Every case ends
// with what can still be reached through XWayland.
std::string waylandLacking(const std::optional<CompositorOffer>& offer) {
    if (!offer)
        return localized("Wayland sessions are not supported yet: native Wayland windows are not "
                         "reached, ",
                         "尚未支援 Wayland 工作階段：無法觸及原生 Wayland 視窗，") +
               onlyXWayland();
    // The names come from `missingNeeds`, so its tests have to keep in step with this condition. A
    // new need added to one alone would leave the sentence without the name of what is missing.
    if (!offer->hasWhatTheBackendNeeds())
        return localized("This Wayland compositor offers no ", "此 Wayland 合成器未提供") +
               joined(missingNeeds(*offer)) +
               localized(" (GNOME and KDE: not yet): native Wayland windows cannot be reached, ",
                         "（GNOME 與 KDE 亦然）：無法觸及原生 Wayland 視窗，") +
               onlyXWayland();
    if (offer->inputMethod == InputMethod::taken)
        return localized("Another input method (IBus, Fcitx5…) holds this Wayland seat and "
                         "Vantrel does not take it from it: native Wayland windows are not "
                         "reached, ",
                         "此 Wayland 輸入座已被其他輸入法（IBus、Fcitx5…）占用，Vantrel "
                         "不會搶用：無法觸及原生 Wayland 視窗，") +
               onlyXWayland();
    // Reached with an input method that is free and also with one not asked about yet.
    return localized("This Wayland compositor offers what Vantrel needs, but native Wayland "
                     "windows are not reached yet, ",
                     "此 Wayland 合成器具備 Vantrel 所需，但尚未能觸及原生 Wayland 視窗，") +
           onlyXWayland();
}

std::string waylandNoCompositor() {
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    // getenv gives null for an unset variable, so the pointer is tested before its first
    // character. Unset or empty, the message names wayland-0, which is libwayland's default when
    // the variable is unset.
    const std::string name = socket && *socket ? socket : "wayland-0";
    return localized("No Wayland compositor answers at " + name +
                         ": native Wayland windows are not reached, ",
                     "位於 " + name + " 的 Wayland 合成器沒有回應：無法觸及原生 Wayland 視窗，") +
           onlyXWayland();
}

// Only the wlr protocols count here. A compositor with ext data-control alone and wlr
// foreign-toplevel is reported as lacking clipboard access, and nothing else.
std::string waylandLackingServices(const CompositorOffer& offer) {
    std::vector<std::string> missing;
    if (!offer.wlrDataControl)
        missing.push_back(
            localized("clipboard access (wlr data-control)", "剪貼簿存取（wlr data-control）"));
    if (!offer.wlrForeignToplevel)
        missing.push_back(localized("the active window's app id (wlr foreign-toplevel)",
                                    "使用中視窗的 app id（wlr foreign-toplevel）"));
    // Leaves before the sentence is built, which would otherwise name nothing between its two
    // halves.
    if (missing.empty()) return {};
    return localized("This Wayland compositor lacks ", "此 Wayland 合成器缺少") + joined(missing) +
           localized(", which Vantrel needs besides listening and typing: native Wayland windows "
                     "are not reached, ",
                     "，Vantrel 除了偵測與輸入之外也需要它們：無法觸及原生 Wayland 視窗，") +
           onlyXWayland();
}

// Takes no offer: the caller has to know already that the seat is held. `waylandLacking` has a
// shorter sentence for the same state, so a change of behaviour touches both.
std::string waylandInputMethodTaken() {
    return localized(
        "Another input method (IBus, Fcitx5…) holds this Wayland seat; Vantrel does not take it "
        "from it and cannot hear your typing in native Wayland windows. To use Vantrel there, "
        "quit that input method (or keep it from starting with your session) and start Vantrel "
        "again",
        "此 Wayland 輸入座已被其他輸入法（IBus、Fcitx5…）占用；Vantrel 不會搶用，"
        "因此無法在原生 Wayland 視窗中偵測你的輸入。若要在其中使用 Vantrel，"
        "請結束該輸入法（或讓它不隨工作階段啟動），再重新啟動 Vantrel");
}

// The guidance grows in layers: a base text, then the list of what is offered, then a closing note
// when a need is not met. Fields other than the guidance and the lost-connection text keep the
// defaults of DesktopTexts.
DesktopTexts waylandTexts(const std::optional<CompositorOffer>& offer) {
    DesktopTexts texts;
    // Depends on the build and not on the compositor, so there is a base text even without an
    // offer. The text is wrapped by hand: a printed line ends only at \n, and a literal without
    // one runs on into the next.
    if (waylandDesktopBuilt())
        texts.permissionsGuidance = localized(
            "Two permissions are required. On Wayland Vantrel hears your typing as the seat's\n"
            "input method (input-method-v2) and types through a virtual keyboard of its own\n"
            "(virtual-keyboard-v1): wlroots compositors (sway, Hyprland, river, labwc, Wayfire)\n"
            "offer both to any application, with nothing to grant. A seat has one input method:\n"
            "when another one (IBus, Fcitx5…) holds it, quit that one and start Vantrel again.\n"
            "GNOME and KDE offer neither yet: there Vantrel reaches only X11 windows, through\n"
            "XWayland, where DISPLAY is set (see README).",
            "需要兩項權限才能運作。在 Wayland 上，Vantrel 以輸入座的輸入法（input-method-v2）\n"
            "偵測輸入，並透過自己的虛擬鍵盤（virtual-keyboard-v1）輸入：wlroots 合成器（sway、\n"
            "Hyprland、river、labwc、Wayfire）向所有應用程式提供這兩者，無須授權。一個輸入座只有\n"
            "一個輸入法：若已被其他輸入法（IBus、Fcitx5…）占用，請結束該輸入法再重新啟動 "
            "Vantrel。\n"
            "GNOME 與 KDE 尚未提供：在其中 Vantrel 只能經由 XWayland 觸及 X11 視窗（須設定\n"
            "DISPLAY，見 README）。");
    else
        texts.permissionsGuidance = localized(
            "Two permissions are required, and Wayland sessions are not supported yet.\n"
            "Vantrel hears and types through X11: run it where DISPLAY is set (an X11 session, or\n"
            "XWayland in this one) and the X server has the XTEST and RECORD extensions (see "
            "README).",
            "需要兩項權限才能運作，而 Wayland 工作階段尚未支援。\n"
            "Vantrel 透過 X11 偵測與輸入：請在設定了 DISPLAY 的環境中執行（X11 工作階段，或本工作"
            "階段的 XWayland），且 X 伺服器須具備 XTEST 與 RECORD 擴充功能（見 README）。");
    // When no compositor answered, the guidance stays at the base text.
    if (offer) {
        // A reference, so that the additions below land in `texts` itself.
        std::string& guidance = texts.permissionsGuidance;
        // The base text ends without a line break, so the heading brings two and leaves a blank
        // line between. Each later piece starts with its own break, and the finished text ends
        // without one.
        guidance += waylandDesktopBuilt()
                        ? localized("\n\nWhat this compositor offers:", "\n\n此合成器提供的功能：")
                        : localized("\n\nWhat this compositor offers (native Wayland windows are "
                                    "not reached yet):",
                                    "\n\n此合成器提供的功能（目前尚未能觸及原生 Wayland 視窗）：");
        guidance += "\n" + inputMethodLine(offer->inputMethod);
        guidance += "\n" + mark(offer->virtualKeyboard) + virtualKeyboardName();
        // Unlike the virtual keyboard, a seat is mentioned only when it is missing.
        if (!offer->seat) guidance += "\n" + mark(false) + seatName();
        guidance += "\n" + dataControlLine(*offer);
        guidance += "\n" + toplevelLine(*offer);
        guidance += "\n" + mark(offer->textInput) +
                    localized("text fields that take text (text-input-v3)",
                              "可直接接收文字的文字欄位（text-input-v3）");
        if (!offer->hasWhatTheBackendNeeds())
            guidance += localized(
                "\nWithout an input method and a virtual keyboard (GNOME and KDE offer neither to "
                "applications) Vantrel cannot reach native Wayland windows: not yet.",
                "\n沒有輸入法與虛擬鍵盤（GNOME 與 KDE 皆未提供給應用程式），Vantrel "
                "無法觸及原生 Wayland 視窗：尚未支援。");
    }
    // Set outside the condition, so it is there with or without an offer.
    texts.connectionLost = localized("Lost the connection to the Wayland compositor; Vantrel stops",
                                     "與 Wayland 合成器的連線已中斷，Vantrel 結束");
    return texts;
}

} // namespace Platform
