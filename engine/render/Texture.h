// Texture: a named RGBA image the renderer samples, kept in memory so that headless runs and
// tests can read it. Pixel rows run from the top of the picture down; texture coordinate
// v = 0 is the top row. The GPU backend uploads it by Id() and again when Revision() grows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/Image.h"

namespace engine {

enum class TextureFilter { Point, Bilinear };
enum class TextureWrap { Repeat, Clamp };

class Texture {
public:
    Texture(std::string name, Image image);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Width() const { return image_.width; }
    int Height() const { return image_.height; }
    const Image& GetImage() const { return image_; }
    void SetImage(Image image);

    TextureFilter Filter() const { return filter_; }
    void SetFilter(TextureFilter filter);
    TextureWrap Wrap() const { return wrap_; }
    void SetWrap(TextureWrap wrap);

    std::uint64_t Id() const { return id_; }
    std::uint64_t Revision() const { return revision_; }

    // Reads a PNG under `name`; nullptr with an error naming the file when it cannot.
    static std::shared_ptr<Texture> LoadPng(const std::filesystem::path& file, std::string name, std::string& error);
    // A 1 x 1 texture of one colour.
    static std::shared_ptr<Texture> Solid(std::string name, const Color& color);

private:
    std::string name_;
    Image image_;
    TextureFilter filter_ = TextureFilter::Bilinear;
    TextureWrap wrap_ = TextureWrap::Repeat;
    std::uint64_t id_;
    std::uint64_t revision_ = 0;
};

} // namespace engine
