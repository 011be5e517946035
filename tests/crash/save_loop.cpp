// The save loop of the crash trials: loads both records from DIR through LPGameSettings
// (which also clears what an interrupted save left), then saves one change at a time and
// prints "ack N" once save N is on disk. State N is N coins and every fifth level up to N
// completed in settings.dat, then a bonus jar of N and level 1-1 in progress with the one
// found word "N" in progress.json (written second, so it is never ahead of settings.dat).
//
//   lp_save_loop DIR [--steps N] [--wait]
//
// --wait reads a line from standard input after the load, before the first save, so the
// trials can look at the directory as the load left it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/timestamp.h"
#include "progress/game_settings.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lp_save_loop DIR [--steps N] [--wait]\n");
        return 2;
    }
    long long steps = -1;  // until killed
    bool wait = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc) {
            steps = std::atoll(argv[++i]);
        } else if (std::strcmp(argv[i], "--wait") == 0) {
            wait = true;
        } else {
            std::fprintf(stderr, "lp_save_loop: unknown argument %s\n", argv[i]);
            return 2;
        }
    }

    lp::DiskFileSystem files(argv[1]);
    lp::SettableClock clock(lp::timestamp::makeLocal(lp::timestamp::fromCivil(2026, 1, 2, 3)));
    lp::SeededRandom random(1);
    lp::Services services;
    services.clock = &clock;
    services.random = &random;
    services.files = &files;
    lp::Runtime runtime(services);
    runtime.beginBatch();
    auto& settings = runtime.createRoot("Game").addComponent<lp::LPGameSettings>();
    settings.defaultCoinsAmount = 0;
    runtime.endBatch();  // awake: loads

    std::printf("start %d\n", settings.coins());
    std::fflush(stdout);
    if (wait) {
        std::string line;
        std::getline(std::cin, line);
    }
    for (std::int32_t n = settings.coins() + 1; steps != 0; ++n, --steps) {
        if (n % 5 == 0) settings.data.completedLevels.Add({n / 50, n % 50});
        settings.data.coins = n;
        if (!settings.Save()) return 1;
        const bool saved = settings.UpdateProgress([n](lp::ProgressRecord& r) {
            r.bonusJar = n;
            r.setLevel({0, 0}, {{std::to_string(n)}, {{n % 7, n % 5}}, {}, {}});
        });
        if (!saved) return 1;
        std::printf("ack %d\n", n);
        std::fflush(stdout);
    }
    return 0;
}
