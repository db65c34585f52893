/*
 * Presents the listener's keymap as an input source: queries read the listener's current layout,
 * and its layout-change callback runs the handlers kept here.
 */
#include "platform/wayland/wayland_keymap_source.h"

#include "platform/call_each_handler.h"
#include "platform/wayland/wayland_key_listener.h"
#include "platform/xkb/xkb_keyboard_layout.h"

namespace Platform {

WaylandKeymapSource::WaylandKeymapSource(WaylandKeyListener& listener) : listener_(listener) {
    listener_.onLayoutChange([this] { callEachHandler(handlers_); });
}

WaylandKeymapSource::~WaylandKeymapSource() {
    // The callback captures `this`, so it is dropped here; the listener must outlive this object.
    listener_.onLayoutChange({});
}

std::shared_ptr<const KeyboardLayout> WaylandKeymapSource::currentKeyboardLayout() {
    return listener_.layout();
}

std::optional<InputSourceType> WaylandKeymapSource::currentInputSourceType() {
    return InputSourceType::keyboardLayout;
}

Subscription WaylandKeymapSource::observeSelectionChanges(std::function<void()> handler) {
    const auto id = nextHandler_++;
    handlers_.emplace(id, std::move(handler));
    // Ids are not reused, so a late erase cannot hit another handler.
    return Subscription([this, id] { handlers_.erase(id); });
}

} // namespace Platform
