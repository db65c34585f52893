#pragma once

namespace App {

// Hands the allocator's free pages back to the system. A configuration's parse leaves a
// heap several times the size of what stays; run mode calls this once a load has settled.
void returnFreeMemory();

} // namespace App
