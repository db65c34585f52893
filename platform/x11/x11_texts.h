#pragma once

#include "platform/desktop_texts.h"

namespace Platform {

// What a person is told about the X11 desktop: XTEST and RECORD stand behind the two
// permissions, and DISPLAY names the server.
DesktopTexts x11Texts();

} // namespace Platform
