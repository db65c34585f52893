/*
 * Chooses between typing and pasting a replacement. One unfit byte or too many of them turns a
 * request for keys into clipboard, while a request for clipboard is never changed. What the target
 * accepts is a separate question, which prepare leaves to callers of mayType.
 */
#include "core/engine/injection_planner.h"

#include "core/engine/variable_renderer.h"

namespace Core::InjectionPlanner {

InjectionMode mode(std::string_view text, InjectionMode requested, std::int64_t keysMaxLength) {
    if (requested == InjectionMode::clipboard) return InjectionMode::clipboard;
    // Bytes outside 0x20...0x7E are exactly the texts with a scalar outside printable ASCII,
    // and for the rest bytes, scalars and characters count alike.
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b > 0x7E) return InjectionMode::clipboard;
    }
    if (static_cast<std::int64_t>(text.size()) > keysMaxLength) return InjectionMode::clipboard;
    return InjectionMode::keys;
}

bool mayType(std::string_view text, bool intoTerminal) {
    if (!intoTerminal) return true;
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
        // characters without the cast.
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && c != '\t') || b == 0x7F) return false;
    }
    return true;
}

PreparedInjection prepare(const Snippet& snippet, InjectionMode defaultMode,
                          std::int64_t keysMaxLength, std::chrono::system_clock::time_point now,
                          std::string_view timeZone, std::string_view locale) {
    std::string text = VariableRenderer::render(snippet.replace, now, timeZone, locale);
    InjectionMode requested = snippet.mode.value_or(defaultMode);
    // Decided before text is moved from, and on the rendered form, because a date can add length
    // or non-ASCII letters.
    InjectionMode decided = mode(text, requested, keysMaxLength);
    return PreparedInjection{std::move(text), decided};
}

} // namespace Core::InjectionPlanner
