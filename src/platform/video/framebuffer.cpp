/*
 * Gives the painter 0x00RRGGBB pixels whatever the window's format. Pixels chooses between the
 * window's surface and own_, and Show follows that choice by testing own_, so Pixels comes first
 * in each frame. The window's surface belongs to SDL; only own_ is freed here.
 */
#include "platform/video/framebuffer.h"

namespace plimbo::platform {

namespace {

SDL_Rect ToSdl(const raster::Box& box) {
    return {box.x, box.y, box.w, box.h};
}

}  // namespace

WindowFramebuffer::~WindowFramebuffer() {
    SDL_FreeSurface(own_);
}

std::optional<raster::Framebuffer> WindowFramebuffer::Pixels() {
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (window == nullptr) return std::nullopt;
    SDL_Surface* target = window;
    if (window->format->format != SDL_PIXELFORMAT_RGB888) {
        // Kept while the size matches, so the last frame's pixels survive for a partial redraw.
        if (own_ == nullptr || own_->w != window->w || own_->h != window->h) {
            SDL_FreeSurface(own_);
            own_ =
                SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32, SDL_PIXELFORMAT_RGB888);
            if (own_ == nullptr) return std::nullopt;
        }
        target = own_;
    } else if (own_ != nullptr) {
        // A leftover surface would make Show copy old pixels over the frame.
        SDL_FreeSurface(own_);
        own_ = nullptr;
    }
    return raster::Framebuffer{static_cast<std::uint32_t*>(target->pixels), target->w, target->h,
                               target->pitch};
}

bool WindowFramebuffer::Show(const std::vector<raster::Box>& drawn) {
    if (drawn.empty()) return true;
    std::vector<SDL_Rect> rects;
    rects.reserve(drawn.size());
    for (const raster::Box& box : drawn)
        rects.push_back(ToSdl(box));
    if (own_ != nullptr) {
        SDL_Surface* window = SDL_GetWindowSurface(window_);
        if (window == nullptr) return false;
        // SDL_BlitSurface writes the clipped area into its target rectangle, so it gets a copy and
        // the list stays intact for the update below.
        for (SDL_Rect rect : rects) {
            SDL_Rect to = rect;
            SDL_BlitSurface(own_, &rect, window, &to);
        }
    }
    return SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) == 0;
}

bool WindowFramebuffer::ShowAgain() {
    // Needs no copy from own_: Show has already put those pixels into the window's surface.
    return SDL_UpdateWindowSurface(window_) == 0;
}

}  // namespace plimbo::platform
