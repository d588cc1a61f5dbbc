// Image: RGBA8 pixels in memory, rows from the top of the picture down (as PNG files store
// them), and PNG reading and writing through stb_image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4, first row = top

    Image() = default;
    Image(int w, int h, const Color& fill = Color::Black());

    bool Empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top-left corner; outside the image gives transparent black.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);

    // Reads a PNG (any channel count becomes RGBA); false with an error naming the file.
    static bool LoadPng(const std::filesystem::path& file, Image& out, std::string& error);
    // Writes a PNG, creating the folder if needed.
    bool SavePng(const std::filesystem::path& file, std::string& error) const;
};

} // namespace engine
