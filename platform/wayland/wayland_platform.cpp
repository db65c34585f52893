#include "platform/wayland/wayland_platform.h"

#include "core/text/language.h"

#include <cstdlib>
#include <string_view>

namespace Platform {

using Core::localized;

namespace {

bool inWaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    return (type && std::string_view(type) == "wayland") || (socket && *socket);
}

} // namespace

DesktopBackend::Readiness WaylandPlatform::readiness() {
    if (!inWaylandSession()) return {};
    return {false, localized("Wayland sessions are not supported yet: native Wayland windows are "
                             "not reached, only X11 windows (through XWayland)",
                             "尚未支援 Wayland 工作階段：無法觸及原生 Wayland 視窗，"
                             "只能觸及（經由 XWayland 的）X11 視窗")};
}

std::unique_ptr<Desktop> WaylandPlatform::open() {
    return nullptr;
}

DesktopTexts WaylandPlatform::texts() {
    DesktopTexts texts;
    texts.permissionsGuidance = localized(
        "Two permissions are required, and Wayland sessions are not supported yet.\n"
        "Vantrel hears and types through X11: run it where DISPLAY is set (an X11 session, or\n"
        "XWayland in this one) and the X server has the XTEST and RECORD extensions (see README).",
        "需要兩項權限才能運作，而 Wayland 工作階段尚未支援。\n"
        "Vantrel 透過 X11 偵測與輸入：請在設定了 DISPLAY 的環境中執行（X11 工作階段，或本工作階段"
        "的 XWayland），且 X 伺服器須具備 XTEST 與 RECORD 擴充功能（見 README）。");
    texts.connectionLost = localized("Lost the connection to the Wayland compositor; Vantrel stops",
                                     "與 Wayland 合成器的連線已中斷，Vantrel 結束");
    return texts;
}

} // namespace Platform
