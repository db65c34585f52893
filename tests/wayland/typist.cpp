// The user's keyboard for the end-to-end driver: one persistent virtual keyboard (fixed US
// key codes), typing what each line of stdin asks and answering "ok" once the compositor has
// taken it. A line is "PACING_MS TEXT" (ASCII), or "PACING_MS/HOLD_MS TEXT" for keys held that
// long (overlapping the next ones; unshifted characters only). With --hold-input-method it also
// holds the seat's input method, as IBus or Fcitx5 would.
#include "tests/wayland/input_method_holder.h"
#include "tests/wayland/user_keyboard.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    Platform::UserKeyboard user;
    if (!user.ready()) {
        std::cerr << "typist: no virtual keyboard\n";
        return 1;
    }
    std::unique_ptr<Platform::InputMethodHolder> holder;
    if (argc > 1 && std::string(argv[1]) == "--hold-input-method") {
        holder = std::make_unique<Platform::InputMethodHolder>();
        if (!holder->holds()) {
            std::cerr << "typist: the input method is not free\n";
            return 1;
        }
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string timing = line.substr(0, space);
        const std::string text = line.substr(space + 1);
        const std::chrono::milliseconds pacing(std::stoi(timing));
        const std::u32string characters(text.begin(), text.end());
        if (const auto slash = timing.find('/'); slash != std::string::npos)
            user.typeHeld(characters, pacing,
                          std::chrono::milliseconds(std::stoi(timing.substr(slash + 1))));
        else
            user.type(characters, pacing);
        std::cout << "ok" << std::endl;
    }
    return 0;
}
