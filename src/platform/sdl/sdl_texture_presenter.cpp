/*
 * Writes the picture into a texture of its own size and lets the SDL renderer stretch it to the
 * window. The constructor settles the pixel format and its layout once; Present then gets a
 * texture from TextureFor, fills it, and draws it over a cleared target. Since that clear blackens
 * everything around the picture each time, no state about borders is kept.
 */
#include "platform/sdl/sdl_texture_presenter.h"

#include <SDL.h>

#include <algorithm>

#include "core/screen_size.h"
#include "platform/sdl/sdl_pixel_format.h"

namespace platform {

namespace {

// The texture format: the window's own if the renderer takes it (then nothing is converted on
// the way to the screen), else the renderer's first 32-bit format.
Uint32 ChooseTextureFormat(SDL_Window* window, SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return SDL_PIXELFORMAT_ARGB8888;
    const Uint32 window_format = SDL_GetWindowPixelFormat(window);
    const auto begin = info.texture_formats;
    const auto end = info.texture_formats + info.num_texture_formats;
    if (IsEightBitsAChannel(window_format) && std::find(begin, end, window_format) != end) {
        return window_format;
    }
    const auto first = std::find_if(begin, end, [](Uint32 f) { return IsEightBitsAChannel(f); });
    return first != end ? *first : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
}

PixelLayout LayoutOfFormat(Uint32 format) {
    PixelLayout layout;
    if (SDL_PixelFormat* f = SDL_AllocFormat(format)) {
        layout = LayoutOf(*f);
        SDL_FreeFormat(f);
    }
    return layout;
}

}  // namespace

// Members are initialised in the order of their declaration: pixel_format_ must stay declared
// before layout_, which is computed from it.
TexturePresenter::TexturePresenter(SDL_Window* window, SDL_Renderer* renderer)
    : renderer_(renderer),
      pixel_format_(ChooseTextureFormat(window, renderer)),
      layout_(LayoutOfFormat(pixel_format_)) {}

TexturePresenter::~TexturePresenter() {
    // The textures go first: SDL_DestroyRenderer frees those still left, and destroying them after
    // it would touch freed memory.
    for (SDL_Texture* texture : textures_) {
        if (texture != nullptr) SDL_DestroyTexture(texture);
    }
    SDL_DestroyRenderer(renderer_);
}

SDL_Texture* TexturePresenter::TextureFor(int width, int height) {
    // Slot 0 holds 320 x 200 and slot 1 any other size, so switching between the two modes keeps
    // both textures; a further size, say 640 x 480, would replace the one in slot 1.
    const int slot = width == cs::kScreenWidth && height == cs::kScreenHeight ? 0 : 1;
    SDL_Texture*& texture = textures_[slot];
    if (texture != nullptr &&
        (texture_sizes_[slot][0] != width || texture_sizes_[slot][1] != height)) {
        SDL_DestroyTexture(texture);
        // If the creation below fails, the slot is left empty for the next call to try again, not
        // with a dangling pointer.
        texture = nullptr;
    }
    if (texture == nullptr) {
        texture =
            SDL_CreateTexture(renderer_, pixel_format_, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (texture == nullptr) return nullptr;
        // Every picture pixel a crisp block, however the window is sized.
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        texture_sizes_[slot][0] = width;
        texture_sizes_[slot][1] = height;
    }
    return texture;
}

bool TexturePresenter::Present(const IndexedView& view) {
    int output_width = 0;
    int output_height = 0;
    // The size in pixels, which on a high-density display differs from the window's size.
    if (SDL_GetRendererOutputSize(renderer_, &output_width, &output_height) != 0) return false;
    const DisplayRect rect = FourByThreeRect(output_width, output_height);
    if (rect.width <= 0 || rect.height <= 0) return false;  // minimised
    SDL_Texture* texture = TextureFor(view.width, view.height);
    if (texture == nullptr) return false;

    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    // A locked texture need not hold its old pixels, so the whole picture is written each time.
    ConvertToPixels(view, BuildPixelLookup(*view.registers, layout_), pixels, pitch);
    SDL_UnlockTexture(texture);

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
    SDL_RenderCopy(renderer_, texture, nullptr, &target);
    SDL_RenderPresent(renderer_);
    return true;
}

}  // namespace platform
