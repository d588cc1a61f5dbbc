/*
 * Creates textures from an image, a PNG or one colour, numbers them, and raises the revision on
 * changes so that cached GPU copies are renewed.
 */
#include "engine/render/Texture.h"

#include <atomic>

namespace engine {

namespace {
// Ids start at 1, and the atomic counter keeps them distinct across threads.
std::uint64_t NextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
} // namespace

Texture::Texture(std::string name, Image image) : name_(std::move(name)), image_(std::move(image)), id_(NextTextureId()) {}

void Texture::SetImage(Image image) {
    image_ = std::move(image);
    ++revision_;
}

// Raises the revision although the pixels stay the same, because the GL backend applies filter and
// wrap only when it uploads.
void Texture::SetFilter(TextureFilter filter) {
    filter_ = filter;
    ++revision_;
}

void Texture::SetWrap(TextureWrap wrap) {
    wrap_ = wrap;
    ++revision_;
}

std::shared_ptr<Texture> Texture::LoadPng(const std::filesystem::path& file, std::string name, std::string& error) {
    Image image;
    if (!Image::LoadPng(file, image, error)) return nullptr;
    return std::make_shared<Texture>(std::move(name), std::move(image));
}

std::shared_ptr<Texture> Texture::Solid(std::string name, const Color& color) {
    return std::make_shared<Texture>(std::move(name), Image(1, 1, color));
}

} // namespace engine
