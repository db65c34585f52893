/*
 * Merges the display server's layouts with the two input method frameworks into one input source.
 * An active input method in either framework outranks the layout, while key translation always
 * comes from the layouts. Either framework pointer may be null.
 */
#include "platform/input_methods/layout_and_input_methods.h"

#include "platform/input_methods/fcitx_input_method.h"
#include "platform/input_methods/ibus_input_method.h"

#include <memory>

namespace Platform {

std::shared_ptr<const KeyboardLayout> LayoutAndInputMethods::currentKeyboardLayout() {
    return layouts_.currentKeyboardLayout();
}

std::optional<InputSourceType> LayoutAndInputMethods::currentInputSourceType() {
    if (ibus_ && ibus_->inputMethodActive()) return InputSourceType::inputMethod;
    if (fcitx_ && fcitx_->inputMethodActive()) return InputSourceType::inputMethod;
    return layouts_.currentInputSourceType();
}

Subscription LayoutAndInputMethods::observeSelectionChanges(std::function<void()> handler) {
    // Three sources call the one handler, so they share it; a switch that two of them report runs
    // it twice.
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    auto layouts =
        std::make_shared<Subscription>(layouts_.observeSelectionChanges([shared] { (*shared)(); }));
    auto methods = std::make_shared<Subscription>(ibus_ ? ibus_->observe([shared] { (*shared)(); })
                                                        : Subscription());
    auto fcitx = std::make_shared<Subscription>(fcitx_ ? fcitx_->observe([shared] { (*shared)(); })
                                                       : Subscription());
    // The returned subscription keeps all three alive and cancels them together; a missing
    // framework contributes an empty one.
    return Subscription([layouts, methods, fcitx] {
        layouts->cancel();
        methods->cancel();
        fcitx->cancel();
    });
}

void LayoutAndInputMethods::refreshSelection() {
    if (fcitx_) fcitx_->refresh();
}

} // namespace Platform
