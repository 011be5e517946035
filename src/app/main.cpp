// The game's program: the common desktop run with the game's scenes.

#include "app/game_setup.h"
#include "app/program.h"
#include "platform/sdl/desktop.h"

// Before any static constructor of the program runs: a SIGTERM or SIGHUP that arrives while
// the libraries start must end the game the clean way, not by the default action.
[[gnu::constructor(101)]] static void installSignalsFirst() {
    lp::installQuitSignals();
}

int main(int argc, char** argv) {
    return lp::RunProgram(argc, argv, [](auto&&... args) { return lp::SetUpGame(args...); });
}
