/*
 * Converts between float colours and a flat array of RGBA bytes, and moves that array to and from
 * PNG files through stb. GetPixel and SetPixel use the same offset formula and tolerate
 * coordinates outside the image, so callers need no bounds checks. Loading and saving report
 * failure through the returned bool and an error text.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {

namespace {
// Clamps before scaling, so 1.5 stores 255 and -0.2 stores 0; rounds to nearest, so 0.5 becomes
// 127.5 and stores 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
} // namespace

Image::Image(int w, int h, const Color& fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    const std::uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::copy(px, px + 4, rgba.begin() + static_cast<std::ptrdiff_t>(i));
}

Color Image::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    // With a width of 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

bool Image::LoadPng(const std::filesystem::path& file, Image& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = file.string() + ": cannot read image: " + (why ? why : "unknown error");
        return false;
    }
    // Nothing in `out` changes until decoding has succeeded, so a failed load leaves it as it was.
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

bool Image::SavePng(const std::filesystem::path& file, std::string& error) const {
    // The fields are public, so the size test keeps stb from reading past the end of `rgba` if
    // they disagree.
    if (Empty() || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        error = file.string() + ": cannot write an empty image";
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = file.string() + ": cannot write PNG";
        return false;
    }
    return true;
}

} // namespace engine
