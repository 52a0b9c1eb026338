#pragma once
// Pixels on the CPU side (RGBA8 or single-channel R8, the first row at the
// bottom, as GL samples them: v = 0); the
// renderer uploads them on first use and again after markChanged().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TextureFormat { RGBA8, R8 };

class Texture {
public:
    // Lets content name textures (Assets::load); called by the module's registration.
    static void registerLoader();
    Texture() = default;
    Texture(int w, int h, TextureFormat f = TextureFormat::RGBA8);

    std::string name;
    int width = 0, height = 0;
    TextureFormat format = TextureFormat::RGBA8;
    bool linearFilter = true;
    bool repeat = false;
    std::vector<uint8_t> pixels;  // width * height * channels

    int channels() const { return format == TextureFormat::RGBA8 ? 4 : 1; }
    uint8_t* at(int x, int y) { return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * size_t(channels()); }
    const uint8_t* at(int x, int y) const { return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * size_t(channels()); }

    uint64_t version() const { return version_; }
    void markChanged();

    // PNG/JPEG file through stb_image (rows flipped to bottom-up); null with error on failure.
    static std::shared_ptr<Texture> loadFile(const std::string& path, std::string& error);
    // Writes RGBA8 rows given top row first (as readPixels returns them) as PNG.
    static bool writePng(const std::string& path, int w, int h, const uint8_t* rgba);

private:
    uint64_t version_ = newVersion();
    static uint64_t newVersion();
};

}  // namespace engine
