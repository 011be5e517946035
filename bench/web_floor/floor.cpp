// The floor the browser build's figures are measured against: the same emcc and libraries
// (SDL2, SDL2_ttf) drawing one line of text on a canvas, then idle. The page marks its first
// drawn frame as the game's page does (Module.lp.firstFrameMs).

#include <SDL.h>
#include <SDL_ttf.h>
#include <emscripten.h>

#include <cstdio>

namespace {

SDL_Window* gWindow = nullptr;
SDL_Renderer* gRenderer = nullptr;
SDL_Texture* gLine = nullptr;
SDL_Rect gAt{};

void frame() {
    SDL_SetRenderDrawColor(gRenderer, 46, 36, 102, 255);
    SDL_RenderClear(gRenderer);
    SDL_RenderCopy(gRenderer, gLine, nullptr, &gAt);
    SDL_RenderPresent(gRenderer);
    EM_ASM(Module['lp'].firstFrameMs = performance.now(););
    emscripten_pause_main_loop();
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    int w = 0;
    int h = 0;
    w = EM_ASM_INT(return Module['canvas'].clientWidth * devicePixelRatio;);
    h = EM_ASM_INT(return Module['canvas'].clientHeight * devicePixelRatio;);
    gWindow = SDL_CreateWindow("floor", 0, 0, w, h, 0);
    gRenderer = gWindow ? SDL_CreateRenderer(gWindow, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    TTF_Font* face = TTF_OpenFont("/font.ttf", 40 * h / 844);
    if (!gRenderer || !face) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* line =
        TTF_RenderUTF8_Blended(face, "The floor: one line of text", {255, 209, 102, 255});
    gLine = SDL_CreateTextureFromSurface(gRenderer, line);
    gAt = {(w - line->w) / 2, (h - line->h) / 2, line->w, line->h};
    SDL_FreeSurface(line);
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
