// The runtime's demo: the desktop run with one small scene of its own instead of the game, so the
// backend can be seen, driven and tested apart from the game.

#include "app/demo/demo_scene.h"
#include "app/program.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
    return lp::RunProgram(
        argc, argv,
        [](lp::Runtime& runtime, const lp::AppOptions&,
           std::shared_ptr<const lp::GameContent> content, std::string& error) -> std::string {
            if (!content) {
                if (error.empty()) error = "the game content did not load";
                return {};
            }
            runtime.registerScene("Demo",
                                  [content](lp::Runtime& rt) { lp::BuildDemo(rt, content); });
            return "Demo";
        });
}
