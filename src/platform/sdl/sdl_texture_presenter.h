// Showing the picture through an SDL renderer, where a graphics card scales it: the picture's
// colours written into a streaming texture of the picture's size (one for the graphics mode's
// 320 x 200, one for the text mode's 640 x 400), which the renderer stretches into the window's
// 4:3 rectangle with crisp pixels and black around it.
#pragma once

#include <cstdint>

#include "platform/presentation.h"
#include "platform/presenter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class TexturePresenter final : public Presenter {
  public:
    // Takes the renderer over, and destroys it with the textures.
    TexturePresenter(SDL_Window* window, SDL_Renderer* renderer);
    ~TexturePresenter() override;
    TexturePresenter(const TexturePresenter&) = delete;
    TexturePresenter& operator=(const TexturePresenter&) = delete;

    bool Present(const IndexedView& view) override;

  private:
    SDL_Texture* TextureFor(int width, int height);

    SDL_Renderer* renderer_;
    SDL_Texture* textures_[2] = {nullptr, nullptr};
    int texture_sizes_[2][2] = {{0, 0}, {0, 0}};
    std::uint32_t pixel_format_;
    PixelLayout layout_;
};

}  // namespace platform
