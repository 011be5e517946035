// The floor the game's window figures are measured against: a bare SDL program that opens a
// window like the game's, draws one line of text and then waits on its event queue. It takes
// the game's measuring flags (--trace FILE, --quit-after SECONDS, --window WxH) and writes the
// same trace lines, so the measuring script treats both programs alike.
//
// `--mode layer` is the cached-layer floor: while animating, each frame is one window-sized
// texture (drawn once) blitted at a new offset, with 24 small labels over it: the least a
// renderer can do for a frame in which a whole list moves.
//
// Built a second time as lumopath_floor_audio, which with `--audio CONF` also opens OpenAL the
// way the game does (its mixer config file, its rate and attributes) and loops one quiet tone
// from the first frame on: the floor for figures taken while the game's music plays. The bare
// floor does not link OpenAL at all, so its start-up stays the least a window costs.

#ifdef LP_FLOOR_AUDIO
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#endif
#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/resource.h>

#include <cmath>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

FILE* gTrace = nullptr;

double monotonic() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double cpu() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void mark(const char* event) {
    if (gTrace) std::fprintf(gTrace, "{\"event\":\"%s\",\"t\":%.9f}\n", event, monotonic());
    if (gTrace) std::fflush(gTrace);
}

#ifdef LP_FLOOR_AUDIO
// The game's mixer: its config, 22,050 Hz, no effect sends, no HRTF, no limiter; one looping
// voice of a soft tone.
struct Audio {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint buffer = 0, source = 0;

    bool open(const std::string& config) {
        if (!config.empty()) setenv("ALSOFT_CONF", config.c_str(), 1);
        device = alcOpenDevice(nullptr);
        if (!device) return false;
        std::vector<ALCint> attributes = {ALC_FREQUENCY,           22050, ALC_REFRESH, 14,
                                          ALC_MAX_AUXILIARY_SENDS, 0};
        if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF"))
            attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
        if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter"))
            attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
        attributes.push_back(0);
        context = alcCreateContext(device, attributes.data());
        return context && alcMakeContextCurrent(context);
    }
    void play() {
        std::vector<short> tone(22050);  // one second, a whole number of periods
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<short>(2000 * std::sin(2 * M_PI * 220 * i / 22050.0));
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, tone.data(),
                     static_cast<ALsizei>(tone.size() * sizeof(short)), 22050);
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSourcePlay(source);
    }
    ~Audio() {
        if (source) alDeleteSources(1, &source);
        if (buffer) alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }
};
#else
struct Audio {
    bool open(const std::string&) { return false; }
    void play() {}
};
#endif

}  // namespace

int main(int argc, char** argv) {
    std::string font = LP_FLOOR_FONT;
    double quitAfter = 0;
    double animate = 0;  // seconds of redrawing every frame after the first, moving the line
    bool layer = false;
    bool audio = false;
    std::string mixerConfig;
    int width = 540, height = 960;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--trace") {
            gTrace = std::fopen(argv[i + 1], "w");
        } else if (flag == "--quit-after") {
            quitAfter = std::atof(argv[i + 1]);
        } else if (flag == "--window") {
            std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        } else if (flag == "--animate") {
            animate = std::atof(argv[i + 1]);
        } else if (flag == "--mode") {
            layer = std::strcmp(argv[i + 1], "layer") == 0;
        } else if (flag == "--audio") {
            audio = true;
            mixerConfig = argv[i + 1];
        } else if (flag == "--font") {
            font = argv[i + 1];
        }
    }
    mark("exec");
    Audio sound;
    if (audio && !sound.open(mixerConfig)) {
        std::fprintf(stderr, "floor: no audio (a floor built without OpenAL, or no device)\n");
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    // Made for OpenGL where the renderer will be GL, as the game's: else SDL remakes the window.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool gl = !driver || !*driver || std::strncmp(driver, "opengl", 6) == 0;
    // The software renderer without SDL's look at the OpenGL driver's vendor, as the game's.
    if (driver && SDL_strcasecmp(driver, "software") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow(
        "floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (gl ? SDL_WINDOW_OPENGL : 0));
    if (!window) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    mark("window");
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    TTF_Font* face = TTF_OpenFont(font.c_str(), 40);
    if (!renderer || !face) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* line =
        TTF_RenderUTF8_Blended(face, "The floor: one line of text", {255, 255, 255, 255});
    SDL_Texture* text = SDL_CreateTextureFromSurface(renderer, line);
    const SDL_Rect at{20, height / 2, line->w, line->h};
    SDL_FreeSurface(line);

    // The cached layer: a window of cards drawn once into a texture; and 24 labels.
    int outW = width, outH = height;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    SDL_Texture* page = nullptr;
    SDL_Texture* labels[24] = {};
    SDL_Rect labelSize[24] = {};
    if (layer) {
        page = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outW,
                                 outH);
        SDL_SetRenderTarget(renderer, page);
        SDL_SetRenderDrawColor(renderer, 41, 62, 85, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 200, 170, 90, 255);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 5; ++c) {
                const SDL_Rect cell{outW / 20 + c * outW * 9 / 50, r * outH / 8 + 8, outW / 7,
                                    outH / 10};
                SDL_RenderFillRect(renderer, &cell);
            }
        SDL_SetRenderTarget(renderer, nullptr);
        TTF_Font* small = TTF_OpenFont(font.c_str(), 24);
        for (int i = 0; i < 24 && small; ++i) {
            SDL_Surface* s =
                TTF_RenderUTF8_Blended(small, std::to_string(i + 1).c_str(), {30, 40, 50, 255});
            labels[i] = SDL_CreateTextureFromSurface(renderer, s);
            labelSize[i] = {0, 0, s->w, s->h};
            SDL_FreeSurface(s);
        }
        if (small) TTF_CloseFont(small);
    }

    long draws = 0;
    auto draw = [&](int shift) {
        SDL_SetRenderDrawColor(renderer, 27, 50, 74, 255);
        SDL_RenderClear(renderer);
        if (page && shift != 0) {
            // The list moved by `shift`: the layer twice, wrapped, covering the window once.
            const int y = shift % outH;
            const SDL_Rect top{0, -y, outW, outH}, below{0, outH - y, outW, outH};
            SDL_RenderCopy(renderer, page, nullptr, &top);
            SDL_RenderCopy(renderer, page, nullptr, &below);
            for (int i = 0; i < 24; ++i) {
                SDL_Rect r = labelSize[i];
                r.x = outW / 10 + (i % 5) * outW * 9 / 50;
                r.y = ((i / 5) * outH / 5 + outH - y) % outH;
                SDL_RenderCopy(renderer, labels[i], nullptr, &r);
            }
        } else {
            SDL_Rect moved = at;
            moved.y += shift;
            SDL_RenderCopy(renderer, text, nullptr, &moved);
        }
        SDL_RenderPresent(renderer);
        if (draws++ == 0) mark("first-frame");
        if (gTrace)
            std::fprintf(gTrace, "{\"event\":\"frame\",\"t\":%.9f,\"cpu\":%.9f}\n", monotonic(),
                         cpu());
    };
    draw(0);
    if (audio) sound.play();
    const Uint64 began = SDL_GetTicks64();
    // Frames paced at 60 a second like the game's, where vsync does not pace them.
    while (static_cast<double>(SDL_GetTicks64() - began) < animate * 1000.0) {
        const Uint64 start = SDL_GetTicks64();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        draw(static_cast<int>((SDL_GetTicks64() - began) / 4 % 400) + (layer ? 1 : 0));
        const Uint64 spent = SDL_GetTicks64() - start;
        if (spent < 16) SDL_Delay(static_cast<Uint32>(16 - spent));
    }
    bool running = true;
    while (running) {
        int wait = -1;
        if (quitAfter > 0) {
            const double left = quitAfter * 1000.0 - static_cast<double>(SDL_GetTicks64() - began);
            if (left <= 0) break;
            wait = static_cast<int>(left) + 1;
        }
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, wait)) continue;
        do {
            if (e.type == SDL_QUIT) running = false;
            // Every mouse motion or window change is one drawn frame, as in the game.
            if (e.type == SDL_MOUSEMOTION || e.type == SDL_WINDOWEVENT) draw(0);
        } while (SDL_PollEvent(&e));
    }
    if (gTrace) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double cpu =
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        std::fprintf(gTrace, "{\"event\":\"end\",\"draws\":%ld,\"cpu\":%.6f,\"maxrss_kib\":%ld}\n",
                     draws, cpu, usage.ru_maxrss);
        std::fclose(gTrace);
    }
    for (SDL_Texture* t : labels)
        if (t) SDL_DestroyTexture(t);
    if (page) SDL_DestroyTexture(page);
    SDL_DestroyTexture(text);
    TTF_CloseFont(face);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
