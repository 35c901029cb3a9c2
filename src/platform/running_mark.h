// A mark, visible to other programs of the session, that this program runs: the Windows
// installer waits for it to go before it replaces or removes the program's files.
#pragma once

namespace glimbrel::platform {

// Held until the process ends. Nothing where no installer looks for it.
void mark_program_running();

} // namespace glimbrel::platform
