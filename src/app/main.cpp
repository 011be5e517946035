// The game's program: the common desktop run with the game's scenes.

#include "app/game_setup.h"
#include "app/program.h"
#include "platform/sdl/desktop.h"

// Before the libraries' own start-up code runs (OpenAL Soft, SDL and the C++ runtime take
// about 15 ms): a SIGTERM or SIGHUP in that time must end the game the clean way, not by the
// default action. The dynamic linker calls the program's pre-initialisers before any
// library's constructors; the handlers only need the C library, set up before them.
namespace {
void installSignalsFirst(int, char**, char**) {
    lp::installQuitSignals();
}
[[gnu::section(".preinit_array"),
  gnu::used]] void (*const kInstallSignalsFirst)(int, char**, char**) = installSignalsFirst;
}  // namespace

int main(int argc, char** argv) {
    return lp::RunProgram(argc, argv, [](auto&&... args) { return lp::SetUpGame(args...); });
}
