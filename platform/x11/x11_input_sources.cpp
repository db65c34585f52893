/*
 * Joins the XKB keyboard and two optional input method frameworks into one input source. Layout
 * queries go straight to the keyboard, type queries ask the frameworks first, and observers are
 * attached to each source present. A null framework pointer means that source is skipped.
 */
#include "platform/x11/x11_input_sources.h"

#include "platform/input_methods/fcitx_input_method.h"
#include "platform/input_methods/ibus_input_method.h"
#include "platform/x11/x11_keyboard.h"

#include <memory>

namespace Platform {

std::shared_ptr<const KeyboardLayout> X11InputSources::currentKeyboardLayout() {
    return keyboard_.currentKeyboardLayout();
}

std::optional<InputSourceType> X11InputSources::currentInputSourceType() {
    // Input methods come first because the keyboard reports a plain layout whenever it has one,
    // which would hide them.
    if (ibus_ && ibus_->inputMethodActive()) return InputSourceType::inputMethod;
    if (fcitx_ && fcitx_->inputMethodActive()) return InputSourceType::inputMethod;
    return keyboard_.currentInputSourceType();
}

Subscription X11InputSources::observeSelectionChanges(std::function<void()> handler) {
    // All the registrations share one handler, so a switch announced by two sources calls it
    // twice.
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    auto layouts = std::make_shared<Subscription>(
        keyboard_.observeSelectionChanges([shared] { (*shared)(); }));
    auto methods = std::make_shared<Subscription>(ibus_ ? ibus_->observe([shared] { (*shared)(); })
                                                        : Subscription());
    auto fcitx = std::make_shared<Subscription>(fcitx_ ? fcitx_->observe([shared] { (*shared)(); })
                                                       : Subscription());
    return Subscription([layouts, methods, fcitx] {
        layouts->cancel();
        methods->cancel();
        fcitx->cancel();
    });
}

void X11InputSources::refreshSelection() {
    if (fcitx_) fcitx_->refresh();
}

} // namespace Platform
