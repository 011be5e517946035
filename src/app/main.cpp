// The game's program: the common desktop run with the game's scenes.

#include "app/game_setup.h"
#include "app/program.h"

int main(int argc, char** argv) {
    return lp::RunProgram(argc, argv, [](auto&&... args) { return lp::SetUpGame(args...); });
}
