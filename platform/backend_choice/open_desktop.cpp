/*
 * Turns the backend table into an order of trial, opens the first backend that is ready and really
 * opens, and otherwise gives a headless desktop. Both opening and the later one-second watch go
 * through ready(), so they share the record of what was already said. The watch opens nothing
 * itself: it tells its handler that another open() is worth trying.
 */
#include "platform/backend_choice/open_desktop.h"

#include "core/text/language.h"
#include "platform/backend_choice/backend_table.h"
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace Platform {

namespace {

// Said when no backend is built in at all.
DesktopTexts withoutBackends() {
    using Core::localized;
    return {localized("Two permissions are required, and this build of Vantrel has no desktop "
                      "backend to ask for them.",
                      "需要兩項權限，但這個 Vantrel 組建沒有可詢問權限的桌面後端。"),
            localized("Lost the connection to the desktop; Vantrel stops",
                      "與桌面的連線已中斷，Vantrel 結束")};
}

} // namespace

// The size for said_ comes from table_, not from the moved-out parameter; this relies on table_
// being declared first.
DesktopChooser::DesktopChooser(std::vector<DesktopBackend> table, const SessionEnvironment& session,
                               Note note, Note listeningTaken)
    : table_(std::move(table)), said_(table_.size()), note_(std::move(note)),
      listeningTaken_(std::move(listeningTaken)) {
    const std::string_view preferred = session.preferredType();
    for (std::size_t i = 0; i < table_.size(); ++i)
        order_.push_back(i);
    // Works on indices, so table_ and said_ keep matching rows. With rows x11, wayland and a
    // preference for wayland the order becomes 1, 0; with no preference it stays 0, 1.
    std::stable_partition(order_.begin(), order_.end(), [&](std::size_t i) {
        return !preferred.empty() && table_[i].sessionType == preferred;
    });
}

DesktopChooser DesktopChooser::forThisSession(Note note, Note listeningTaken) {
    return DesktopChooser(builtInBackends(), SessionEnvironment::current(), std::move(note),
                          std::move(listeningTaken));
}

bool DesktopChooser::ready(std::size_t index) {
    const DesktopBackend::Readiness readiness = table_[index].readiness();
    // Going back to lacking nothing is stored silently, so the same lack is told again if it
    // returns later.
    if (readiness.lacking != said_[index]) {
        said_[index] = readiness.lacking;
        if (!readiness.lacking.empty() && note_) note_(readiness.lacking);
    }
    return readiness.ready;
}

std::unique_ptr<Desktop> DesktopChooser::open() {
    // A backend that is ready may still fail to open and give null; the next one is then tried.
    for (std::size_t index : order_)
        if (ready(index))
            if (auto desktop = table_[index].open(listeningTaken_)) return desktop;
    // The front of the order speaks here, even if a later backend was the one that came closest to
    // opening.
    return std::make_unique<HeadlessPlatform>(order_.empty() ? withoutBackends()
                                                             : table_[order_.front()].texts());
}

Subscription DesktopChooser::watchForBetter(Desktop& desktop, MainLoop& loop,
                                            std::function<void()> handler) {
    if (!dynamic_cast<HeadlessPlatform*>(&desktop)) return {};
    // The timer keeps ticking until the subscription is dropped; this flag makes the later ticks
    // do nothing.
    auto fired = std::make_shared<bool>(false);
    return loop.addRepeatingTimer(std::chrono::seconds(1),
                                  [this, fired, handler = std::move(handler)] {
                                      if (*fired) return;
                                      // Every row is asked, so that what each lacks is said even
                                      // behind a better one.
                                      bool any = false;
                                      // ready() stands left of the || so that it runs even once
                                      // any is true.
                                      for (std::size_t index : order_)
                                          any = ready(index) || any;
                                      if (!any) return;
                                      *fired = true;
                                      // The flag is set before this call, so a tick arriving while
                                      // the handler runs the loop cannot call it again.
                                      handler();
                                  });
}

std::unique_ptr<Desktop> openDesktop(DesktopChooser::Note note,
                                     DesktopChooser::Note listeningTaken) {
    return DesktopChooser::forThisSession(std::move(note), std::move(listeningTaken)).open();
}

} // namespace Platform
