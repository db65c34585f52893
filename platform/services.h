#pragma once

#include "platform/accessibility.h"
#include "platform/clock.h"
#include "platform/desktop_texts.h"
#include "platform/event_poster.h"
#include "platform/event_taps.h"
#include "platform/input_sources.h"
#include "platform/main_loop.h"
#include "platform/pasteboard.h"
#include "platform/permissions.h"
#include "platform/process.h"
#include "platform/secure_input.h"
#include "platform/status_bar.h"
#include "platform/text_field.h"
#include "platform/url_opener.h"
#include "platform/workspace.h"

namespace Platform {

// One backend's services, handed to whoever wires the program together. The backend owns
// them and outlives every user.
struct Services {
    MainLoop* mainLoop = nullptr;
    Clock* clock = nullptr;
    EventPoster* eventPoster = nullptr;
    EventTaps* eventTaps = nullptr;
    InputSources* inputSources = nullptr;
    Pasteboard* pasteboard = nullptr;
    // The selection some terminals paste with Shift+Insert (X11's PRIMARY); null where the
    // desktop has none.
    Pasteboard* primarySelection = nullptr;
    // The focused field edited in one step (an input method's delete-surrounding-text and
    // commit); null where the desktop only types keys (X11).
    TextField* textField = nullptr;
    Accessibility* accessibility = nullptr;
    Workspace* workspace = nullptr;
    Permissions* permissions = nullptr;
    SecureInput* secureInput = nullptr;
    Process* process = nullptr;
    StatusBar* statusBar = nullptr;
    UrlOpener* urlOpener = nullptr;
    DesktopTexts texts;
};

} // namespace Platform
