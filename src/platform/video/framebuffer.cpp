/*
 * Each frame takes its pixels from Pixels, is painted into them, and goes to the screen by Show,
 * or again by ShowAgain. The constructor picks one of two routes from SDL's video driver and keeps
 * it: the window's surface, or a renderer whose streaming texture is filled from own_. On the
 * surface route own_ exists only while the window's format differs from RGB888, and Show takes its
 * presence as the sign that pixels must be converted.
 */
#include "platform/video/framebuffer.h"

#include <cstdint>

namespace plimbo::platform {

namespace {

SDL_Rect ToSdl(const raster::Box& box) {
    return {box.x, box.y, box.w, box.h};
}

// SDL's Wayland driver has no framebuffer of the window's own: what it would make of a texture
// has the window's size in points, not in pixels.
bool HasOwnFramebuffer() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // A null driver name, which SDL gives before video is initialised, counts as having a
    // framebuffer.
    return driver == nullptr || SDL_strcasecmp(driver, "wayland") != 0;
}

}  // namespace

WindowFramebuffer::WindowFramebuffer(SDL_Window* window)
    : window_(window), throughRenderer_(!HasOwnFramebuffer()) {}

WindowFramebuffer::~WindowFramebuffer() {
    // The texture goes first, since destroying a renderer frees its textures too. The window
    // itself is not destroyed here.
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(own_);
}

std::optional<raster::Framebuffer> WindowFramebuffer::Pixels() {
    SDL_Surface* target = nullptr;
    if (throughRenderer_) {
        // No vsync: a frame is never held back for the compositor's next one.
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr) return std::nullopt;
        int width = 0;
        int height = 0;
        if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return std::nullopt;
        // Texture and surface are replaced together so that their sizes agree; the new surface
        // does not carry over the last frame.
        if (own_ == nullptr || own_->w != width || own_->h != height) {
            if (texture_ != nullptr) SDL_DestroyTexture(texture_);
            SDL_FreeSurface(own_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STREAMING, width, height);
            own_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
            if (texture_ == nullptr || own_ == nullptr) return std::nullopt;
        }
        target = own_;
    } else {
        SDL_Surface* window = SDL_GetWindowSurface(window_);
        if (window == nullptr) return std::nullopt;
        target = window;
        if (window->format->format != SDL_PIXELFORMAT_RGB888) {
            if (own_ == nullptr || own_->w != window->w || own_->h != window->h) {
                SDL_FreeSurface(own_);
                own_ = SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32,
                                                      SDL_PIXELFORMAT_RGB888);
                if (own_ == nullptr) return std::nullopt;
            }
            target = own_;
        } else if (own_ != nullptr) {
            // Left in place, the old pixels would be blitted by Show over what was just painted
            // into the window's surface.
            SDL_FreeSurface(own_);
            own_ = nullptr;
        }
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
    if (throughRenderer_) {
        if (texture_ == nullptr || !SameSize()) return false;
        for (const SDL_Rect& rect : rects) {
            // The box's top left pixel, at four bytes a pixel: with a pitch of 2560, x 10 and y 2
            // give 2 * 2560 + 10 * 4 = 5160 bytes in.
            const auto* from =
                static_cast<const std::uint8_t*>(own_->pixels) + rect.y * own_->pitch + rect.x * 4;
            if (SDL_UpdateTexture(texture_, &rect, from, own_->pitch) != 0) return false;
        }
        return Present();
    }
    if (own_ != nullptr) {
        SDL_Surface* window = SDL_GetWindowSurface(window_);
        if (window == nullptr) return false;
        for (SDL_Rect rect : rects) {
            // SDL writes the clipped rectangle back into the destination, so it gets a copy.
            SDL_Rect to = rect;
            SDL_BlitSurface(own_, &rect, window, &to);
        }
    }
    return SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) == 0;
}

bool WindowFramebuffer::ShowAgain() {
    if (throughRenderer_) return texture_ != nullptr && SameSize() && Present();
    return SDL_UpdateWindowSurface(window_) == 0;
}

bool WindowFramebuffer::Present() {
    // The whole texture is copied even after a small change, as a renderer's back buffer is not
    // kept from one present to the next.
    if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) return false;
    SDL_RenderPresent(renderer_);
    return true;
}

bool WindowFramebuffer::SameSize() const {
    int width = 0;
    int height = 0;
    return SDL_GetRendererOutputSize(renderer_, &width, &height) == 0 && width == own_->w &&
           height == own_->h;
}

}  // namespace plimbo::platform
