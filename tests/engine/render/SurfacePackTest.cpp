// Packing a material's normal and metallic-roughness maps into one image: which channel the
// alpha carries, the constants for the rest, and the pairs that cannot be packed.
#include <gtest/gtest.h>

#include "engine/render/gl/GlRenderBackend.h"
#include "engine/render/gl/GlShaders.h"

using engine::Image;
using engine::gl::PackSurface;

namespace {

// A 2 x 1 image from two RGBA pixels.
Image Pair(std::array<std::uint8_t, 4> a, std::array<std::uint8_t, 4> b) {
    Image image(2, 1);
    // The two pixels lie back to back at four bytes each, so the second one starts at byte 4.
    std::copy(a.begin(), a.end(), image.rgba.begin());
    std::copy(b.begin(), b.end(), image.rgba.begin() + 4);
    return image;
}

// Green varies in every row (90 to 200) without touching alpha, since roughness has a channel of
// its own. Only a varying blue, or a varying red that counts as occlusion, claims the alpha. Where
// nothing claims it, alpha is filled with 255 and the constants carry the values: metallic 30
// gives 30 / 255.
TEST(SurfacePack, AlphaCarriesWhicheverOfMetallicAndOcclusionVaries) {
    const Image normal = Pair({100, 150, 230, 255}, {140, 120, 240, 255});
    struct Case {
        const char* what;
        Image mr;       // occlusion, roughness, metallic
        bool occlusion; // the material takes occlusion from the map
        unsigned alpha; // what alpha carries (feature bit, 0: nothing)
        std::array<std::uint8_t, 2> alphaValues;
        // For a map that varies, the expected constant is its first pixel's value: 10 of {10,
        // 220}.
        float metallic, occlusionValue;
    } cases[] = {
        {"metallic varies", Pair({255, 90, 10, 255}, {255, 200, 220, 255}), true, engine::gl::kSurfaceMetallic, {10, 220}, 10 / 255.0f, 1.0f},
        {"occlusion varies", Pair({120, 90, 0, 255}, {250, 200, 0, 255}), true, engine::gl::kSurfaceOcclusion, {120, 250}, 0.0f, 120 / 255.0f},
        {"both one value", Pair({200, 90, 30, 255}, {200, 200, 30, 255}), true, 0u, {255, 255}, 30 / 255.0f, 200 / 255.0f},
        {"red varies but is no occlusion", Pair({120, 90, 40, 255}, {250, 200, 40, 255}), false, 0u, {255, 255}, 40 / 255.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const auto pack = PackSurface(normal, c.mr, c.occlusion);
        ASSERT_TRUE(pack.usable) << c.what;
        EXPECT_EQ(pack.features, engine::gl::kSurfaceMap | c.alpha) << c.what;
        EXPECT_FLOAT_EQ(pack.metallic, c.metallic) << c.what;
        EXPECT_FLOAT_EQ(pack.occlusion, c.occlusionValue) << c.what;
        ASSERT_EQ(pack.image.width, 2);
        for (int i = 0; i < 2; ++i) {
            const std::uint8_t* px = &pack.image.rgba[static_cast<std::size_t>(i) * 4];
            // The normal's z (230 and 240 here) is not kept; its place in blue goes to the
            // roughness, taken from green.
            EXPECT_EQ(px[0], normal.rgba[i * 4 + 0]) << c.what << ": normal x";
            EXPECT_EQ(px[1], normal.rgba[i * 4 + 1]) << c.what << ": normal y";
            EXPECT_EQ(px[2], c.mr.rgba[i * 4 + 1]) << c.what << ": roughness";
            EXPECT_EQ(px[3], c.alphaValues[i]) << c.what << ": alpha";
        }
    }
}

TEST(SurfacePack, PairsThatCannotBePackedAreSaidSo) {
    const Image normal = Pair({128, 128, 255, 255}, {128, 128, 255, 255});
    // Green stays at 90, so the refusal comes from red (100 to 200) and blue (10 to 20) alone.
    EXPECT_FALSE(PackSurface(normal, Pair({100, 90, 10, 255}, {200, 90, 20, 255}), true).usable)
        << "metallic and occlusion both vary: alpha can carry only one";
    EXPECT_FALSE(PackSurface(normal, Image(4, 4), true).usable) << "sizes differ";
    // Two empty images agree in size, so this case is separate from the mismatch above.
    EXPECT_FALSE(PackSurface(Image(), Image(), false).usable) << "nothing to pack";
}

} // namespace
