#pragma once

namespace Bridge {

// How a clipboard expansion ended, so the log can say what really happened.
enum class PasteResult {
    pasted,
    focusMoved,  // the check before pasting said no
    notWritten,  // our text could not be put on the pasteboard
    loopStopped, // the main loop had shut down: the pasteboard was out of reach
    changed,     // the contents changed since they were saved: nothing was touched
    notSaved,    // the user's contents could not be saved: nothing was touched
};

} // namespace Bridge
