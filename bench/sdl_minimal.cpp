// The least an SDL program does for the window's idle figures: a window of the size it is given,
// drawn by the processor, grey at first, then one cell's cursor lines toggled at the VGA cursor's
// pace (8 frames of 70.086 Hz) and sent alone, waiting in SDL between toggles.
//   zoltari_sdl_minimal WIDTH HEIGHT
#include <SDL.h>

#include <chrono>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 3) return 2;
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window *window = SDL_CreateWindow("zoltari-sdl-minimal", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Surface *surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) return 1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xAA, 0xAA, 0xAA));
    SDL_UpdateWindowSurface(window);
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(8'000'000'000'000LL / 70'086);
    auto next = Clock::now() + period;
    SDL_Rect cursor{width / 2, height / 2, 14, 4};
    bool on = false;
    for (;;) {
        SDL_Event event;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
        if (left > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(left)) != 0) {
            if (event.type == SDL_QUIT) break;
            continue;
        }
        if (Clock::now() < next) continue;
        on = !on;
        SDL_FillRect(surface, &cursor,
                     on ? SDL_MapRGB(surface->format, 0, 0, 0)
                        : SDL_MapRGB(surface->format, 0xAA, 0xAA, 0xAA));
        SDL_UpdateWindowSurfaceRects(window, &cursor, 1);
        next += period;
    }
    SDL_Quit();
    return 0;
}
