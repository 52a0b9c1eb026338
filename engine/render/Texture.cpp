/*
 * Creates, loads and saves pixel buffers, and lets assets find textures by name. The registered
 * loader turns a name into a path and hands it to loadFile(), which decodes into a new RGBA8
 * texture.
 */
#include "engine/render/Texture.h"

#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

// One counter serves all textures, so a number is not handed out twice, even to different
// textures; it starts at 1.
uint64_t Texture::newVersion() {
    static uint64_t next = 1;
    return next++;
}
void Texture::markChanged() { version_ = newVersion(); }

Texture::Texture(int w, int h, TextureFormat f) : width(w), height(h), format(f) {
    pixels.assign(size_t(w) * size_t(h) * size_t(channels()), 0);
}

std::shared_ptr<Texture> Texture::loadFile(const std::string& path, std::string& error) {
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1);
    // The final 4 makes stb_image deliver four channels whatever the file holds (n is its own
    // count), which the w * h * 4 copy below relies on.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read image");
        return nullptr;
    }
    auto t = std::make_shared<Texture>(w, h, TextureFormat::RGBA8);
    std::copy(data, data + size_t(w) * size_t(h) * 4, t->pixels.begin());
    stbi_image_free(data);
    return t;
}

bool Texture::writePng(const std::string& path, int w, int h, const uint8_t* rgba) {
    return stbi_write_png(path.c_str(), w, h, 4, rgba, w * 4) != 0;
}

void Texture::registerLoader() {
    Assets::registerLoader<Texture>("texture", [](const std::string& asset, std::string& error) -> std::shared_ptr<Texture> {
        Engine* e = Engine::currentOrNull();
        std::string base = (e ? e->contentDir() : std::string(".")) + "/textures/" + asset;
        // The first file that opens decides: if the .png exists but fails to decode, the result is
        // null with loadFile()'s error, and the .jpg is not tried.
        for (const char* ext : {".png", ".jpg"}) {
            std::ifstream probe(base + ext);
            if (!probe) continue;
            auto t = Texture::loadFile(base + ext, error);
            if (t) t->name = asset;
            return t;
        }
        error = "unknown texture \"" + asset + "\" (no " + base + ".png)";
        return nullptr;
    });
}

}  // namespace engine
