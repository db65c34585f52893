// A clipboard owner for the Wayland end-to-end tests, as a user's application would be: it sets
// the clipboard through wlr data-control with the given MIME types (TYPE=FILE ..., split at the
// last "="), in that order, prints "ready" once the compositor has it, serves every request whole,
// and exits when another client sets the clipboard. (wl-copy offers one type at a time.)
#include "tests/wayland/seat_binding.h"

#include <wayland-client.h>
#include <wlr-data-control-unstable-v1-client-protocol.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Offers = std::vector<std::pair<std::string, std::string>>;

void writeWhole(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 1000);
        } else if (n < 0 && errno != EINTR) {
            return; // the reader went away
        }
    }
}

const zwlr_data_control_source_v1_listener sourceListener = {
    [](void* data, zwlr_data_control_source_v1*, const char* mimeType, int32_t fd) {
        for (const auto& [type, bytes] : *static_cast<const Offers*>(data))
            if (type == mimeType) {
                writeWhole(fd, bytes);
                break;
            }
        ::close(fd);
    },
    [](void*, zwlr_data_control_source_v1*) { std::_Exit(0); },
};

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    Offers offers;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto eq = arg.rfind('='); // MIME types have their own (charset=)
        if (eq == std::string::npos) return 2;
        std::ifstream in(arg.substr(eq + 1), std::ios::binary);
        if (!in) return 2;
        offers.emplace_back(arg.substr(0, eq), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    wl_seat* seat = nullptr;
    void* manager = nullptr;
    if (!Platform::bindSeatAndManager(display, zwlr_data_control_manager_v1_interface, seat,
                                      manager))
        return 1;
    auto* control = static_cast<zwlr_data_control_manager_v1*>(manager);
    auto* device = zwlr_data_control_manager_v1_get_data_device(control, seat);
    auto* source = zwlr_data_control_manager_v1_create_data_source(control);
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, &offers);
    for (const auto& offer : offers)
        zwlr_data_control_source_v1_offer(source, offer.first.c_str());
    zwlr_data_control_device_v1_set_selection(device, source);
    if (wl_display_roundtrip(display) < 0) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 1; // the compositor went away
}
