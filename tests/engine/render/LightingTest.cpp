// The lit picture on the GPU, read back: linear light reaching the screen as sRGB, the main
// light's shadow and its flags, the edge filter, metal highlights, the sky's light on faces
// turned from the sun, normal maps (packed with the metallic-roughness map or apart), glTF materials end to end, and a steady windowed frame
// that allocates nothing. Needs a display: run under xvfb-run -a -s "-screen 0 1280x720x24"
// (Mesa's software renderer is enough); without one the tests are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/core/World.h"
#include "engine/host/desktop/DesktopWindow.h"
#include "engine/render/BillboardRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderResources.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "support/AllocationCounter.h"
#include "support/SourceDir.h"

using engine::Color;
using engine::Image;
using engine::Material;
using engine::RenderSettings;
using engine::SceneObject;

namespace {

constexpr int kW = 320, kH = 180;

float Luma(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

class Lighting : public ::testing::Test {
protected:
    void SetUp() override {
        screenSize_ = {engine::Screen::Width(), engine::Screen::Height()};
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "no display; run under xvfb-run -a -s \"-screen 0 1280x720x24\"";
        engine::DesktopWindowOptions options;
        options.width = kW;
        options.height = kH;
        options.hidden = true;
        std::string error;
        window_ = engine::DesktopWindow::Open(options, error);
        ASSERT_NE(window_, nullptr) << error;
        backend_ = engine::CreateGlRenderBackend(error);
        ASSERT_NE(backend_, nullptr) << error;
        engine::Screen::SetSize(kW, kH);
        engine::RenderResources::Install(testing_support::SourceDir() / "data");
        RenderSettings::Reset();
        world_ = std::make_unique<engine::World>();
        world_->MakeCurrent();
        system_ = std::make_unique<engine::RenderSystem>(*backend_);
    }
    void TearDown() override {
        RenderSettings::Reset();
        system_.reset();
        world_.reset();
        backend_.reset();
        window_.reset();
        engine::Screen::SetSize(screenSize_.x, screenSize_.y);
    }

    engine::Camera* MakeCamera(glm::vec3 at, glm::vec3 target, Color background = Color::Black()) {
        SceneObject& o = world_->CreateObject("Camera");
        o.GetTransform().SetPosition(at);
        o.GetTransform().LookAt(target);
        camera_ = o.AddComponent<engine::Camera>();
        camera_->SetIsMain(true);
        camera_->SetFieldOfView(40);
        camera_->SetNearClipPlane(0.1f);
        camera_->SetClearFlags(engine::CameraClearFlags::SolidColor);
        camera_->SetBackgroundColor(background);
        return camera_;
    }
    engine::Light* MakeLight(glm::vec3 direction, float intensity = 1.0f) {
        SceneObject& o = world_->CreateObject("Sun");
        o.GetTransform().LookAt(direction);
        auto* light = o.AddComponent<engine::Light>();
        light->SetColor(Color::White());
        light->SetIntensity(intensity);
        return light;
    }
    engine::MeshRenderer* Shape(const char* name, const char* mesh, glm::vec3 at, glm::vec3 size,
                                std::shared_ptr<Material> material) {
        SceneObject& o = world_->CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetLocalScale(size);
        o.AddComponent<engine::MeshFilter>()->SetMesh(engine::RenderResources::GetMesh(mesh));
        auto* r = o.AddComponent<engine::MeshRenderer>();
        r->SetMaterial(std::move(material));
        return r;
    }
    static std::shared_ptr<Material> Matte(Color linear, float metallic = 0.0f, float roughness = 1.0f) {
        auto m = std::make_shared<Material>("Matte");
        m->SetColor("_Color", linear);
        m->SetFloat("_Metallic", metallic);
        m->SetFloat("_Roughness", roughness);
        return m;
    }
    Image Capture() {
        Image image;
        std::string error;
        EXPECT_TRUE(system_->CaptureNow(*world_, kW, kH, image, error)) << error;
        return image;
    }
    // The pixel (x right, y down as images run) where a world point appears.
    glm::ivec2 PixelOf(glm::vec3 p) const {
        const glm::vec3 s = camera_->View(kW, kH).WorldToScreenPoint(p);
        return {static_cast<int>(s.x), kH - 1 - static_cast<int>(s.y)};
    }
    float LumaAt(const Image& image, glm::vec3 p) const {
        const glm::ivec2 px = PixelOf(p);
        return Luma(image.GetPixel(px.x, px.y));
    }

    std::unique_ptr<engine::DesktopWindow> window_;
    std::unique_ptr<engine::RenderBackend> backend_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::RenderSystem> system_;
    engine::Camera* camera_ = nullptr;
    glm::ivec2 screenSize_{0};
};

TEST_F(Lighting, LinearLightReachesTheScreenAsSrgb) {
    RenderSettings::SetAmbientIntensity(0);
    RenderSettings::SetAntiAliasing(engine::AntiAliasing::Off);
    MakeCamera({0, 3, -0.01f}, {0, 0, 0});
    MakeLight({0, -1, 0});
    // Linear 0.2 lit head-on by a light of 1 is 0.2 of white: 0.484 once encoded, not 0.2.
    Shape("Grey", "Plane", {-0.5f, 0, 0}, {0.8f, 1, 2}, Matte(Color(0.2f, 0.2f, 0.2f)));
    auto unlit = std::make_shared<Material>("Marker", engine::Shader::Find("Unlit"));
    unlit->SetColor("_Color", Color(0.5f, 0.5f, 0.5f)); // unlit colours are screen colours
    Shape("Marker", "Plane", {0.5f, 0, 0}, {0.8f, 1, 2}, unlit);
    const Image image = Capture();
    const glm::ivec2 grey = PixelOf({-0.5f, 0, 0}), marker = PixelOf({0.5f, 0, 0});
    EXPECT_NEAR(image.GetPixel(grey.x, grey.y).g * 255.0f, 123.5f, 3.0f);
    EXPECT_NEAR(image.GetPixel(marker.x, marker.y).g * 255.0f, 127.5f, 1.0f);
}

TEST_F(Lighting, ShadowsDarkenWhatTheCasterHidesFromTheLight) {
    const glm::vec3 down = glm::normalize(glm::vec3(0.4f, -1, 0.2f));
    // The crate floats at y 0.3..0.9. A point just inside its underside throws its shadow on the
    // ground (y = 0) where the camera sees the ground past the crate; a spot well away is lit.
    const glm::vec3 crate(0, 0.6f, 0), under(0.15f, 0.32f, -0.1f), shaded = under - down * (under.y / down.y),
                    open(-1.2f, 0, -0.6f);
    struct Case {
        const char* what;
        std::function<void(engine::MeshRenderer& ground, engine::MeshRenderer& box)> setup;
        bool shadowed;
    } cases[] = {
        {"as built", [](auto&, auto&) {}, true},
        {"the crate casts none", [](auto&, auto& box) { box.SetCastShadows(false); }, false},
        {"the ground receives none", [](auto& ground, auto&) { ground.SetReceiveShadows(false); }, false},
        {"shadows off", [](auto&, auto&) { RenderSettings::SetShadows(false); }, false},
    };
    for (const auto& c : cases) {
        RenderSettings::Reset();
        RenderSettings::SetAntiAliasing(engine::AntiAliasing::Off);
        world_ = std::make_unique<engine::World>();
        world_->MakeCurrent();
        MakeCamera({0, 2.5f, -3}, {0, 0, 0});
        MakeLight(down);
        auto* ground = Shape("Ground", "Plane", {0, 0, 0}, {4, 1, 4}, Matte(Color(0.5f, 0.5f, 0.5f)));
        auto* box = Shape("Crate", "Box", crate, {0.6f, 0.6f, 0.6f}, Matte(Color(0.5f, 0.5f, 0.5f)));
        c.setup(*ground, *box);
        const Image image = Capture();
        const float inShadow = LumaAt(image, shaded), lit = LumaAt(image, open);
        if (c.shadowed) {
            EXPECT_LT(inShadow, lit * 0.6f) << c.what << ": " << inShadow << " against " << lit;
            EXPECT_GT(inShadow, 0.02f) << c.what << ": the sky still lights the shadow";
        } else {
            EXPECT_NEAR(inShadow, lit, 0.03f) << c.what;
        }
    }
}

TEST_F(Lighting, TheShadowMapIsDrawnAgainOnlyWhenACasterMoves) {
    MakeCamera({0, 2.5f, -3}, {0, 0, 0});
    MakeLight(glm::normalize(glm::vec3(0.4f, -1, 0.2f)));
    Shape("Ground", "Plane", {0, 0, 0}, {4, 1, 4}, Matte(Color(0.5f, 0.5f, 0.5f)))->SetCastShadows(false);
    auto* crate = Shape("Crate", "Box", {0, 0.6f, 0}, {0.6f, 0.6f, 0.6f}, Matte(Color(0.5f, 0.5f, 0.5f)));
    auto* ball = Shape("Ball", "Sphere", {0.8f, 0.3f, 0}, glm::vec3(0.3f), Matte(Color(0.5f, 0.5f, 0.5f)));
    const std::size_t crateAndBall = engine::RenderResources::GetMesh("Box")->TriangleCount() +
                                     engine::RenderResources::GetMesh("Sphere")->TriangleCount();
    Capture();
    EXPECT_EQ(backend_->Stats().shadowDrawCalls, 2) << "the first frame draws the map";
    EXPECT_EQ(backend_->Stats().shadowTriangles, crateAndBall);
    Capture();
    EXPECT_EQ(backend_->Stats().shadowDrawCalls, 0) << "nothing moved: the map is kept";
    EXPECT_GT(backend_->Stats().drawCalls, 3); // the three meshes, the sky, the edge filter
    crate->GetTransform().SetPosition({0, 0.61f, 0});
    Capture();
    EXPECT_EQ(backend_->Stats().shadowDrawCalls, 2) << "a caster moved";
    ball->SetCastShadows(false);
    Capture();
    EXPECT_EQ(backend_->Stats().shadowDrawCalls, 1) << "one caster fewer";
}

TEST_F(Lighting, ShadowEdgesAreFiltered) {
    // A coarse map (the 8 m ground casts too, so the region is 8 m over 256 texels) seen from
    // close by makes its texels a few pixels wide: the edge then fades over several pixels
    // instead of stepping from lit to shadow.
    RenderSettings::SetAntiAliasing(engine::AntiAliasing::Off);
    RenderSettings::SetShadowMapSize(256);
    MakeCamera({0, 1.5f, -0.01f}, {0, 0, 0});
    MakeLight({0, -1, 0});
    Shape("Ground", "Plane", {0, 0, 0}, {8, 1, 8}, Matte(Color(0.5f, 0.5f, 0.5f)));
    Shape("Wall", "Box", {0.5f, 0.5f, 0}, {1, 0.2f, 4}, Matte(Color(0.5f, 0.5f, 0.5f)));
    const Image image = Capture();
    // Across the wall's shadow edge on the ground at x = 0, along a row.
    const glm::ivec2 from = PixelOf({-0.3f, 0, 0.2f}), to = PixelOf({-0.01f, 0, 0.2f});
    const float lit = Luma(image.GetPixel(from.x, from.y));
    int between = 0;
    for (int x = std::min(from.x, to.x); x <= std::max(from.x, to.x) + 8; ++x) {
        const float l = Luma(image.GetPixel(x, from.y));
        if (l < lit * 0.9f && l > lit * 0.45f) ++between;
    }
    EXPECT_GE(between, 2) << "a hard step from lit to shadow";
}

TEST_F(Lighting, TheEdgeFilterSoftensStairsAndLeavesFlatAreasAlone) {
    auto white = std::make_shared<Material>("White", engine::Shader::Find("Unlit"));
    MakeCamera({0, 0, -3}, {0, 0, 0});
    SceneObject& card = world_->CreateObject("Card");
    card.GetTransform().SetEulerAngles({0, 0, 12});
    card.AddComponent<engine::MeshFilter>()->SetMesh(engine::RenderResources::GetMesh("Quad"));
    card.AddComponent<engine::MeshRenderer>()->SetMaterial(white);
    auto inBetween = [](const Image& image) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float l = Luma(image.GetPixel(x, y));
                if (l > 0.1f && l < 0.9f) ++n;
            }
        return n;
    };
    RenderSettings::SetAntiAliasing(engine::AntiAliasing::Off);
    const Image hard = Capture();
    RenderSettings::SetAntiAliasing(engine::AntiAliasing::EdgeFilter);
    const Image soft = Capture();
    EXPECT_EQ(inBetween(hard), 0) << "flat colours and no filter: only black and white";
    EXPECT_GT(inBetween(soft), 100) << "the card's four slanted edges are blended";
    EXPECT_EQ(soft.GetPixel(kW / 2, kH / 2), Color::White()) << "inside the card";
    EXPECT_EQ(soft.GetPixel(2, 2), Color::Black()) << "the background";
}

TEST_F(Lighting, SteelShowsAHighlightAndTheShadedSideKeepsItsForm) {
    RenderSettings::SetAntiAliasing(engine::AntiAliasing::Off);
    MakeCamera({0, 0, -3}, {0, 0, 0});
    MakeLight(glm::normalize(glm::vec3(-0.6f, -0.5f, 1.0f))); // from above, behind the camera's right
    Shape("Steel", "Sphere", {-0.55f, 0, 0}, glm::vec3(0.9f), Matte(Color(0.6f, 0.6f, 0.62f), 1.0f, 0.3f));
    Shape("Chalk", "Sphere", {0.55f, 0, 0}, glm::vec3(0.9f), Matte(Color(0.6f, 0.6f, 0.6f), 0.0f, 1.0f));
    const Image image = Capture();
    auto spread = [&](glm::vec3 centre) {
        std::vector<float> l;
        const glm::ivec2 c = PixelOf(centre);
        for (int dy = -25; dy <= 25; ++dy)
            for (int dx = -25; dx <= 25; ++dx)
                if (dx * dx + dy * dy <= 25 * 25) l.push_back(Luma(image.GetPixel(c.x + dx, c.y + dy)));
        std::sort(l.begin(), l.end());
        return std::pair(l[l.size() / 2], l.back());
    };
    const auto [steelMedian, steelPeak] = spread({-0.55f, 0, 0});
    const auto [chalkMedian, chalkPeak] = spread({0.55f, 0, 0});
    EXPECT_GT(steelPeak, 0.85f) << "the sun's highlight on polished steel";
    EXPECT_GT(steelPeak, steelMedian * 2.5f);
    EXPECT_LT(chalkPeak, chalkMedian * 2.0f) << "a matte surface has no sharp highlight";
    // The chalk sphere's side away from the sun is lit by the sky alone: not black, and brighter
    // where it faces up to the sky than where it faces down to the ground.
    const float up = LumaAt(image, {0.55f + 0.3f, 0.3f, -0.1f}), low = LumaAt(image, {0.55f + 0.3f, -0.3f, -0.1f});
    EXPECT_GT(low, 0.03f);
    EXPECT_GT(up, low + 0.01f) << "up " << up << " down " << low;
}

TEST_F(Lighting, ASpecularColourTintsTheReflectionAndGlossinessSharpensIt) {
    RenderSettings::SetAntiAliasing(engine::AntiAliasing::Off);
    MakeCamera({0, 0, -3}, {0, 0, 0});
    MakeLight(glm::normalize(glm::vec3(-0.6f, -0.5f, 1.0f)));
    // Brass described the specular-glossiness way, the same grey with a dielectric's 4 %, and
    // that grey again much less glossy.
    auto surface = [&](Color specular, float glossiness) {
        auto m = Matte(Color(0.2f, 0.2f, 0.2f));
        m->SetColor("_SpecColor", specular);
        m->SetFloat("_Glossiness", glossiness);
        return m;
    };
    Shape("Brass", "Sphere", {-0.75f, 0, 0}, glm::vec3(0.65f), surface(Color(0.91f, 0.78f, 0.42f), 0.75f));
    Shape("Plastic", "Sphere", {0, 0, 0}, glm::vec3(0.65f), surface(Color(0.04f, 0.04f, 0.04f), 0.75f));
    Shape("Dull", "Sphere", {0.75f, 0, 0}, glm::vec3(0.65f), surface(Color(0.04f, 0.04f, 0.04f), 0.1f));
    const Image image = Capture();
    // Over each sphere's face: how much redder than blue it looks, and its brightest pixel.
    struct Look {
        float warm = 0, peak = 0;
    };
    auto look = [&](glm::vec3 centre) {
        const glm::ivec2 c = PixelOf(centre);
        Look l;
        int n = 0;
        for (int dy = -18; dy <= 18; ++dy)
            for (int dx = -18; dx <= 18; ++dx) {
                if (dx * dx + dy * dy > 18 * 18) continue;
                const Color p = image.GetPixel(c.x + dx, c.y + dy);
                l.warm += p.r - p.b;
                l.peak = std::max(l.peak, Luma(p));
                ++n;
            }
        l.warm /= n;
        return l;
    };
    const Look brass = look({-0.75f, 0, 0}), plastic = look({0, 0, 0}), dull = look({0.75f, 0, 0});
    EXPECT_GT(brass.warm, plastic.warm + 0.05f) << "brass reflects yellow, even the blue sky";
    EXPECT_LT(std::abs(plastic.warm), 0.06f) << "grey plastic stays grey";
    EXPECT_GT(plastic.peak, dull.peak + 0.1f) << "glossy: a tight bright highlight; dull: a faint broad one";
}

TEST_F(Lighting, NormalMapsTiltTheSurfaceTheWayTheirChannelsSay) {
    RenderSettings::SetAntiAliasing(engine::AntiAliasing::Off);
    RenderSettings::SetAmbientIntensity(0);
    RenderSettings::SetShadows(false);
    MakeCamera({0, 3, -0.01f}, {0, 0, 0});
    // On the plane, u runs along +X and up the image along +Z: red tilts the normal to +X,
    // green to +Z. The light comes low from the +X, +Z side.
    MakeLight(glm::normalize(glm::vec3(-1, -0.8f, -1)));
    struct Case {
        const char* what;
        Color normal; // the map's one texel
        float x;      // where the plane lies
        int brighter; // than the flat plane: 1, 0 (as bright) or -1
    } cases[] = {
        {"flat", Color(0.5f, 0.5f, 1), -0.8f, 0},
        {"towards +X", Color(0.85f, 0.5f, 0.86f), -0.4f, 1},
        {"towards -X", Color(0.15f, 0.5f, 0.86f), 0.0f, -1},
        {"towards +Z", Color(0.5f, 0.85f, 0.86f), 0.4f, 1},
        {"towards -Z", Color(0.5f, 0.15f, 0.86f), 0.8f, -1},
    };
    for (const auto& c : cases) {
        auto m = Matte(Color(0.5f, 0.5f, 0.5f));
        m->SetTexture("_NormalMap", engine::Texture::Solid(c.what, c.normal));
        Shape(c.what, "Plane", {c.x, 0, 0}, {0.35f, 1, 1}, m);
    }
    const Image image = Capture();
    const float flat = LumaAt(image, {-0.8f, 0, 0});
    for (const auto& c : cases) {
        const float l = LumaAt(image, {c.x, 0, 0});
        if (c.brighter > 0) {
            EXPECT_GT(l, flat + 0.05f) << c.what;
        } else if (c.brighter < 0) {
            EXPECT_LT(l, flat - 0.05f) << c.what;
        }
    }
}

TEST_F(Lighting, PackedSurfaceMapsLightAsTheMapsReadApart) {
    // The same normal and metallic-roughness maps, drawn first as a pair the backend packs into
    // one image, then kept apart (the normal map clamps, so the two cannot share sampling).
    RenderSettings::SetAntiAliasing(engine::AntiAliasing::Off);
    RenderSettings::SetShadows(false);
    MakeCamera({0, 3, -0.01f}, {0, 0, 0}, Color(0.1f, 0.1f, 0.1f));
    MakeLight(glm::normalize(glm::vec3(-1, -0.8f, -1)));
    auto image = [](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t r2, std::uint8_t g2, std::uint8_t b2) {
        Image im(2, 2);
        for (int i = 0; i < 4; ++i) {
            const bool second = i % 2 == 1;
            im.rgba[static_cast<std::size_t>(i) * 4 + 0] = second ? r2 : r;
            im.rgba[static_cast<std::size_t>(i) * 4 + 1] = second ? g2 : g;
            im.rgba[static_cast<std::size_t>(i) * 4 + 2] = second ? b2 : b;
            im.rgba[static_cast<std::size_t>(i) * 4 + 3] = 255;
        }
        return im;
    };
    struct Case {
        const char* what;
        Image mr; // occlusion, roughness, metallic
        float x;
    } cases[] = {
        {"metallic varies", image(255, 120, 180, 255, 130, 200), -0.6f},
        {"occlusion varies", image(150, 140, 0, 170, 150, 0), 0.0f},
        {"both one value", image(200, 100, 160, 200, 100, 160), 0.6f},
    };
    const Image normal = image(190, 150, 236, 200, 140, 234); // unit normals, as normal maps hold
    auto material = [&](const Case& c, bool apart) {
        auto m = Matte(Color(0.6f, 0.45f, 0.3f), 1.0f, 1.0f);
        auto n = std::make_shared<engine::Texture>(c.what, normal);
        if (apart) n->SetWrap(engine::TextureWrap::Clamp);
        auto mr = std::make_shared<engine::Texture>(c.what, c.mr);
        m->SetTexture("_NormalMap", n);
        m->SetTexture("_MetallicRoughnessMap", mr);
        m->SetTexture("_OcclusionMap", mr);
        return m;
    };
    std::vector<engine::MeshRenderer*> shapes;
    for (const auto& c : cases) shapes.push_back(Shape(c.what, "Plane", {c.x, 0, 0}, {0.4f, 1, 1}, material(c, false)));
    const Image packed = Capture();
    for (std::size_t i = 0; i < shapes.size(); ++i) shapes[i]->SetMaterial(material(cases[i], true));
    const Image apart = Capture();
    for (const auto& c : cases) {
        const glm::ivec2 px = PixelOf({c.x, 0, 0});
        const Color a = packed.GetPixel(px.x, px.y), b = apart.GetPixel(px.x, px.y);
        EXPECT_GT(Luma(b), 0.05f) << c.what << ": lit";
        EXPECT_NEAR(a.r, b.r, 2.5f / 255) << c.what;
        EXPECT_NEAR(a.g, b.g, 2.5f / 255) << c.what;
        EXPECT_NEAR(a.b, b.b, 2.5f / 255) << c.what;
    }
}

TEST_F(Lighting, GltfMaterialsAndTheirMapsReachThePicture) {
    RenderSettings::SetAntiAliasing(engine::AntiAliasing::Off);
    engine::GltfAsset asset;
    std::string error;
    ASSERT_TRUE(engine::LoadGltf(testing_support::SourceDir() / "tests/engine/render/data/textured.glb", asset, error)) << error;
    // The plate's own material, made white and matte so that its base colour map shows plainly.
    auto material = asset.MaterialNamed("Blued");
    ASSERT_NE(material, nullptr);
    material->SetColor("_Color", Color::White());
    material->SetFloat("_Metallic", 0.0f);
    MakeCamera({0, 0, 2}, {0, 0, 0}); // in front of the plate, which faces +Z
    MakeLight({0, 0, -1});
    SceneObject& plate = world_->CreateObject("Plate");
    plate.AddComponent<engine::MeshFilter>()->SetMesh(asset.MeshNamed("Plate"));
    plate.AddComponent<engine::MeshRenderer>(); // no materials: the file's
    const Image image = Capture();
    // Seen from the front the image is upright: red, green over blue, white. The model's right
    // (engine +X) is the viewer's left.
    auto hue = [&](glm::vec3 p) {
        const glm::ivec2 px = PixelOf(p);
        const Color c = image.GetPixel(px.x, px.y);
        return c.r > c.g + 0.2f && c.r > c.b + 0.2f ? 'r' : c.g > c.r + 0.2f && c.g > c.b + 0.2f ? 'g'
               : c.b > c.r + 0.2f && c.b > c.g + 0.2f                                               ? 'b'
               : c.r > 0.4f && c.g > 0.4f && c.b > 0.4f                                               ? 'w'
                                                                                                      : '?';
    };
    EXPECT_EQ(hue({0.25f, 0.25f, 0}), 'r');
    EXPECT_EQ(hue({-0.25f, 0.25f, 0}), 'g');
    EXPECT_EQ(hue({0.25f, -0.25f, 0}), 'b');
    EXPECT_EQ(hue({-0.25f, -0.25f, 0}), 'w');
}

TEST_F(Lighting, AdditiveParticlesAddTheirLightToWhatIsBehind) {
    RenderSettings::SetAntiAliasing(engine::AntiAliasing::Off);
    MakeCamera({0, 0, -3}, {0, 0, 0}, Color(0.6f, 0.6f, 0.6f));
    const Color flame(0.5f, 0.3f, 0.1f, 1.0f);
    for (const char* shader : {"Particles", "ParticlesAdditive"}) {
        auto m = std::make_shared<Material>(shader, engine::Shader::Find(shader));
        m->SetTexture("_MainTex", engine::Texture::Solid("Opaque", Color::White()));
        auto* r = world_->CreateObject(shader).AddComponent<engine::BillboardRenderer>();
        r->SetSharedMaterial(m);
        const float x = std::string(shader) == "Particles" ? -0.6f : 0.6f;
        r->Billboards().push_back({{x, 0, 0}, 0.8f, 0.0f, flame});
    }
    const Image image = Capture();
    const glm::ivec2 over = PixelOf({-0.6f, 0, 0}), added = PixelOf({0.6f, 0, 0});
    EXPECT_NEAR(image.GetPixel(over.x, over.y).g, 0.3f, 0.02f) << "alpha blending covers the background";
    EXPECT_NEAR(image.GetPixel(added.x, added.y).g, 0.9f, 0.02f) << "additive: background plus flame";
    EXPECT_NEAR(image.GetPixel(added.x, added.y).b, 0.7f, 0.02f);
}

TEST_F(Lighting, ASteadyWindowedFrameAllocatesNothing) {
    // Everything a bench frame has: lit meshes with maps and without, camouflage, unlit, a
    // sprite, particles moving every frame, a shadow, the edge filter; drawn by the render
    // system in its frame step and put on the window.
    engine::Screen::SetSize(window_->DrawableWidth(), window_->DrawableHeight());
    auto& system = world_->AddSystem<engine::RenderSystem>(*backend_);
    MakeCamera({0, 1.2f, -2.5f}, {0, 0.2f, 0}, Color(0.2f, 0.2f, 0.25f));
    camera_->SetClearFlags(engine::CameraClearFlags::Skybox);
    MakeLight(glm::normalize(glm::vec3(0.3f, -1, 0.4f)));
    Shape("Table", "Box", {0, -0.05f, 0}, {2, 0.1f, 1}, engine::RenderResources::GetMaterial("Wood"));
    Shape("Receiver", "Box", {0, 0.3f, 0}, {0.8f, 0.15f, 0.1f}, engine::RenderResources::GetMaterial("Steel"));
    Shape("Stock", "Cylinder", {-0.6f, 0.3f, 0}, {0.1f, 0.4f, 0.1f}, engine::RenderResources::GetMaterial("Camo"));
    Shape("Marker", "Sphere", {0.6f, 0.3f, 0}, glm::vec3(0.1f), engine::RenderResources::GetMaterial("ColorDisc"));
    engine::GltfAsset asset;
    std::string error;
    ASSERT_TRUE(engine::LoadGltf(testing_support::SourceDir() / "tests/engine/render/data/textured.glb", asset, error)) << error;
    SceneObject& plate = world_->CreateObject("Plate");
    plate.GetTransform().SetPosition({0, 0.6f, 0});
    plate.AddComponent<engine::MeshFilter>()->SetMesh(asset.MeshNamed("Plate"));
    plate.AddComponent<engine::MeshRenderer>();
    auto badge = std::make_shared<engine::Sprite>("Badge", engine::Texture::Solid("BadgeTex", Color::Red()), glm::vec4(0, 0, 1, 1));
    SceneObject& emblem = world_->CreateObject("Emblem");
    emblem.GetTransform().SetPosition({0.3f, 0.5f, -0.2f});
    emblem.AddComponent<engine::SpriteRenderer>()->SetSprite(badge);
    auto* smoke = world_->CreateObject("Smoke").AddComponent<engine::BillboardRenderer>();
    for (int i = 0; i < 40; ++i) smoke->Billboards().push_back({{0.5f, 0.4f + i * 0.01f, 0}, 0.05f, 0.0f, Color::White()});
    engine::Transform& shell = Shape("Case", "Cylinder", {0.2f, 0.5f, 0}, {0.02f, 0.05f, 0.02f},
                                     engine::RenderResources::GetMaterial("Default"))->GetTransform();
    int frame = 0;
    auto step = [&] {
        ++frame;
        for (auto& b : smoke->Billboards()) b.position.y += 0.001f, b.rotation += 3.0f;
        shell.SetPosition({0.2f, 0.5f - 0.001f * frame, 0}); // a falling case moves the shadow every frame
        world_->Step(1.0f / 30.0f);
        window_->SwapBuffers();
    };
    for (int i = 0; i < 10; ++i) step(); // first frames build programs and upload meshes
    ASSERT_TRUE(system.LastFrame().shadow.enabled);
    ASSERT_FALSE(system.LastFrame().passes[0].batches.Empty());
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    for (int i = 0; i < 60; ++i) step();
    testing_support::ArmAllocationCounter(false);
    EXPECT_EQ(testing_support::AllocationCount(), 0u);
    std::cout << "[ counted  ] " << testing_support::AllocationCount() << " allocations in 60 windowed frames\n";
    // The scene drawn smaller and scaled up: its target is made again once, then nothing either.
    system.SetSceneScale(0.75f);
    for (int i = 0; i < 3; ++i) step();
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    for (int i = 0; i < 60; ++i) step();
    testing_support::ArmAllocationCounter(false);
    EXPECT_EQ(testing_support::AllocationCount(), 0u) << "at scale 0.75";
}

} // namespace
