// Where the main light's shadow map goes and what it holds, worked out without a GPU; and
// the quality switches read from the preference store.
//
//            light (straight down, leaning a little towards +Z)
//              |
//        Crate |            camera at (0, 1.5, -4) looking at the origin
//       [####] y 0.5..1.5
//   ======================  Ground: 6 x 6 at y = 0 (receives; casts too, onto nothing)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/World.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShadowFit.h"
#include "engine/render/SpriteRenderer.h"
#include "support/TempFolder.h"

using engine::Bounds;
using engine::CameraView;
using engine::RenderSettings;
using engine::ShadowFit;

namespace {

const glm::vec3 kLight = glm::normalize(glm::vec3(0.0f, -1.0f, 0.3f));

// A camera at the given position that looks at the origin. The position must not be the origin,
// where the direction has no length, nor straight above or below it, where the direction is
// parallel to the up vector.
CameraView View(glm::vec3 position = {0, 1.5f, -4}, float farClip = 100.0f) {
    engine::CameraLens lens;
    lens.fieldOfView = 50;
    lens.nearClip = 0.1f;
    lens.farClip = farClip;
    const glm::vec3 forward = glm::normalize(-position);
    const glm::quat rotation = glm::quatLookAtLH(forward, glm::vec3(0, 1, 0));
    return CameraView(position, rotation, lens, {640, 360});
}

// Takes a point to normalised device coordinates, where the map spans -1 to 1 on each axis.
glm::vec3 Project(const glm::mat4& m, const glm::vec3& p) {
    const glm::vec4 c = m * glm::vec4(p, 1.0f);
    return glm::vec3(c) / c.w;
}

// The small slack absorbs rounding for points that lie exactly on the edge of the map.
bool Inside(const glm::vec3& ndc) { return std::abs(ndc.x) <= 1.0001f && std::abs(ndc.y) <= 1.0001f && std::abs(ndc.z) <= 1.0001f; }

// Bounds are given as centre and half size: the ground is 6 x 6 and flat, the crate a unit cube
// from y = 0.5 to 1.5.
const Bounds kGround{{0, 0, 0}, {3, 0, 3}};
const Bounds kCrate{{0, 1, 0}, {0.5f, 0.5f, 0.5f}};

// Shows the order a fit is used in: add receivers, offer casters, close it, then read the matrix
// and texel size. Casters are judged against the receivers already added, so those come first.
TEST(ShadowFitTest, TheMapCoversWhereCastersCanShadowWhatTheCameraSees) {
    ShadowFit fit(kLight, View(), 10.0f, 1024);
    fit.AddReceiver(kGround);
    EXPECT_TRUE(fit.AddCaster(kCrate));
    ASSERT_TRUE(fit.Close());
    const glm::mat4 m = fit.ViewProjection();
    const glm::vec3 lo = kCrate.Min(), hi = kCrate.Max();
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose between low and high on x, y and z: i = 5 gives high x,
        // low y, high z. Subtracting kLight * (y / kLight.y) then slides the corner along the
        // light until its height is 0; a corner at y = 1.5 moves 0.45 towards +Z.
        const glm::vec3 corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
        EXPECT_TRUE(Inside(Project(m, corner))) << "crate corner " << i;
        // Its shadow on the ground lies on the map too: down the light to y = 0.
        EXPECT_TRUE(Inside(Project(m, corner - kLight * (corner.y / kLight.y)))) << "shadow of corner " << i;
    }
    // The ground's far corners can hold no shadow: the map leaves them out and is the sharper
    // for it, a crate's width (with room for the size ladder) over 1024 texels.
    EXPECT_FALSE(Inside(Project(m, {-3, 0, 3})));
    EXPECT_FALSE(Inside(Project(m, {3, 0, -3})));
    // Upper limit on sharpness: the map may span at most 1.5 * 1.1 * 1.3 = 2.145 units, far less
    // than the 6-unit ground. The next line is the lower limit, since a map narrower than the
    // crate's 1 unit could not hold it.
    EXPECT_LT(fit.TexelWorldSize(), 1.5f * 1.1f * 1.3f / 1024);
    EXPECT_GT(fit.TexelWorldSize(), 1.0f / 1024);
}

// The high caster shows why height alone must not exclude one: from (0, 20, -6) the light carries
// its shadow 0.3 * 20 = 6 units towards +Z, onto the middle of the ground. The one at x = 40 stays
// there, because the light has no sideways part.
TEST(ShadowFitTest, CastersThatCannotShadowWhatIsSeenAreLeftOut) {
    struct Case {
        const char* what;
        Bounds caster;
        bool casts;
    } cases[] = {
        {"beside the ground", {{40, 1, 0}, {0.5f, 0.5f, 0.5f}}, false},
        {"under the ground", {{0, -5, 0}, {0.5f, 0.5f, 0.5f}}, false},
        {"high above it", {{0, 20, -6}, {0.5f, 0.5f, 0.5f}}, true},
        {"on it", kCrate, true},
    };
    for (const auto& c : cases) {
        // A new fit for each case, since receivers and casters accumulate in it.
        ShadowFit fit(kLight, View(), 10.0f, 1024);
        fit.AddReceiver(kGround);
        EXPECT_EQ(fit.AddCaster(c.caster), c.casts) << c.what;
        // Close() returns false when no caster was accepted. The matrix is therefore read only in
        // the cases that cast.
        EXPECT_EQ(fit.Close(), c.casts) << c.what << ": a map only for a caster";
        if (c.casts) {
            EXPECT_TRUE(Inside(Project(fit.ViewProjection(), c.caster.center))) << c.what << ": in the depth range";
        }
    }
}

// Once closed, the fit can tell which receivers are worth a shadow lookup. The crate's top back
// edge, at y = 1.5 and z = 0.5, casts to z = 0.5 + 0.45 = 0.95 on the ground, well short of the
// wall, which begins at z = 2.85.
TEST(ShadowFitTest, ReceiversNoCasterCanReachAreToldSo) {
    ShadowFit fit(kLight, View(), 10.0f, 1024);
    fit.AddReceiver(kGround);
    const Bounds wall{{0, 1, 2.9f}, {3, 1, 0.05f}};
    fit.AddReceiver(wall);
    ASSERT_TRUE(fit.AddCaster(kCrate));
    ASSERT_TRUE(fit.Close());
    EXPECT_TRUE(fit.CanBeShadowed(kGround)) << "the crate's shadow falls on it";
    EXPECT_TRUE(fit.CanBeShadowed(kCrate)) << "a caster may shadow itself";
    EXPECT_FALSE(fit.CanBeShadowed(wall)) << "the light leans only a little: the crate's shadow stops short of it";
    // This box spans y 4.8 to 5.2, upstream of the crate's top at 1.5. Lying over a caster is not
    // enough; the caster has to be on the light's side.
    EXPECT_FALSE(fit.CanBeShadowed({{0, 5, 0}, {0.2f, 0.2f, 0.2f}})) << "above the crate, nearer the light";
}

// The camera stands at z = -4 and looks towards +Z, so a receiver at z = -20 is behind it and one
// at z = 30 lies past the shadow distance of 10. Neither counts, so nothing is left for a caster
// to shadow.
TEST(ShadowFitTest, ReceiversOutOfTheCamerasReachGiveNoMap) {
    struct Case {
        const char* what;
        Bounds receiver;
        float shadowDistance;
    } cases[] = {
        {"behind the camera", {{0, 0, -20}, {1, 0, 1}}, 10.0f},
        {"beyond the shadow distance", {{0, 0, 30}, {1, 0, 1}}, 10.0f},
    };
    for (const auto& c : cases) {
        ShadowFit fit(kLight, View(), c.shadowDistance, 1024);
        fit.AddReceiver(c.receiver);
        // The caster hovers one unit above the receiver and would shadow it if the receiver were
        // in reach, so the refusal comes from the receiver alone.
        EXPECT_FALSE(fit.AddCaster({c.receiver.center + glm::vec3(0, 1, 0), {0.5f, 0.5f, 0.5f}})) << c.what;
        EXPECT_FALSE(fit.Close()) << c.what;
    }
    // Only the part in reach counts: a huge floor under a huge roof makes a map no bigger than
    // the reach.
    ShadowFit fit(kLight, View(), 5.0f, 1024);
    fit.AddReceiver({{0, 0, 0}, {500, 0, 500}});
    EXPECT_TRUE(fit.AddCaster({{0, 3, 0}, {500, 0.1f, 500}}));
    ASSERT_TRUE(fit.Close());
    // Texel size times 1024 is the side of the map. It stays below 20 units although floor and
    // roof are both 1000 wide, because the shadow distance of 5 limits the region.
    EXPECT_LT(fit.TexelWorldSize() * 1024, 20.0f);
}

TEST(ShadowFitTest, SmallCameraMovesKeepTheTexelsWhereTheyWere) {
    // A floor and a fence longer than the view, so that the region follows the camera. Seen
    // from two camera positions a little apart, a fixed point lands on the map a whole number
    // of texels apart and the texels keep their size, so shadow edges do not crawl.
    auto mapPoint = [](const CameraView& view, glm::vec3 p, float& texel) {
        // Uses EXPECT throughout because the lambda returns a value, which ASSERT does not allow.
        ShadowFit fit(kLight, view, 10.0f, 1024);
        fit.AddReceiver({{0, 0, 0}, {50, 0, 50}});
        EXPECT_TRUE(fit.AddCaster({{0, 0.5f, 0.5f}, {50, 0.5f, 0.1f}}));
        EXPECT_TRUE(fit.Close());
        texel = fit.TexelWorldSize();
        // The map runs from -1 to 1 over 1024 texels, so one unit of device coordinates is 512
        // texels.
        return glm::vec2(Project(fit.ViewProjection(), p)) * 512.0f; // in texels from the map's centre
    };
    // View aims at the origin from the moved position as well, so most of these steps turn the
    // camera slightly besides shifting it.
    for (const glm::vec3 step : {glm::vec3(0.001f, 0, 0), glm::vec3(0, 0.0007f, 0.0013f), glm::vec3(0.02f, 0, 0)}) {
        float t1 = 0, t2 = 0;
        const glm::vec2 a = mapPoint(View(), {0.3f, 0, 0.2f}, t1);
        const glm::vec2 b = mapPoint(View(glm::vec3(0, 1.5f, -4) + step), {0.3f, 0, 0.2f}, t2);
        // The texel sizes have to agree first; offsets measured in texels of different sizes could
        // not be compared.
        ASSERT_FLOAT_EQ(t1, t2);
        const glm::vec2 d = b - a;
        // Only the fraction matters: a shift of 3.01 texels passes, one of 3.4 would make shadow
        // edges flicker as the camera moves.
        EXPECT_NEAR(d.x, std::round(d.x), 0.02f);
        EXPECT_NEAR(d.y, std::round(d.y), 0.02f);
    }
}

// The frame builder's part: which draws cast, when there is a map at all, and when it changes.
struct ShadowScene {
    engine::World world;
    std::shared_ptr<engine::Mesh> box = std::make_shared<engine::Mesh>(engine::primitives::Box());
    std::shared_ptr<engine::Material> lit = std::make_shared<engine::Material>("Lit");
    // Not owned here: the light component belongs to the world and is valid as long as the world
    // is.
    engine::Light* light = nullptr;
    // Builder and frame are kept between builds, so a test can change the scene, build again and
    // compare the result with the previous one.
    engine::FrameBuilder builder;
    engine::RenderFrame frame;

    ShadowScene() {
        engine::SceneObject& cam = world.CreateObject("Camera");
        cam.GetTransform().SetPosition({0, 1.5f, -4});
        cam.GetTransform().LookAt({0, 0, 0});
        auto* camera = cam.AddComponent<engine::Camera>();
        camera->SetIsMain(true);
        // Layer 9 is the one this camera does not see; tests put a box there to hide it.
        camera->SetCullingMask(~(1u << 9));
        engine::SceneObject& sun = world.CreateObject("Sun");
        sun.GetTransform().LookAt(kLight);
        light = sun.AddComponent<engine::Light>();
        // The ground is a box flattened to a thickness of 0.02. It casts as well as receives,
        // which is why it turns up in the caster lists.
        Box("Ground", {0, 0, 0}, {6, 0.02f, 6});
        Box("Crate", {0, 1, 0}, {1, 1, 1});
    }

    // Adds a scaled box with the common mesh and the lit material and returns its renderer, so
    // that a test can switch off casting or replace the material.
    engine::MeshRenderer* Box(const char* name, glm::vec3 at, glm::vec3 size, int layer = 0) {
        engine::SceneObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetLocalScale(size);
        o.SetLayer(layer);
        o.AddComponent<engine::MeshFilter>()->SetMesh(box);
        auto* r = o.AddComponent<engine::MeshRenderer>();
        r->SetMaterial(lit);
        return r;
    }
    // Builds the frame and names its casters. Draws carry no object name, so each is matched to a
    // root object by an exactly equal model matrix. Two objects with the same transform would both
    // be listed for one draw, so boxes in a scene need distinct placements. Only roots are
    // searched, and the names follow the order of the casters.
    std::vector<std::string> Casters() {
        builder.Build(world, 640, 360, frame);
        std::vector<std::string> names;
        for (const auto& d : frame.shadow.casters)
            for (engine::SceneObject* root : world.Roots())
                if (root->GetComponent<engine::MeshFilter>() && root->GetTransform().LocalToWorldMatrix() == d.model)
                    names.push_back(root->Name());
        return names;
    }
};

// The render settings are static. Resetting them on both sides keeps a changed switch from leaking
// in from an earlier test or out to a later one.
struct ShadowFrame : ::testing::Test {
    void SetUp() override { RenderSettings::Reset(); }
    void TearDown() override { RenderSettings::Reset(); }
};

// Each extra box fails for a different reason: casting switched off, a layer the camera does not
// see, a material with the Sprite shader in place of an opaque one, and a place 60 units off where
// its shadow reaches nothing visible. The two boxes of the basic scene remain.
TEST_F(ShadowFrame, OpaqueMeshesOnSeenLayersCastUnlessTheySayNot) {
    ShadowScene scene;
    scene.Box("Shy", {1.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f})->SetCastShadows(false);
    scene.Box("Hidden", {-1.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 9);
    auto* glass = scene.Box("Glass", {0, 0.5f, 1.5f}, {0.5f, 0.5f, 0.5f});
    glass->SetMaterial(std::make_shared<engine::Material>("Glass", engine::Shader::Find("Sprite")));
    scene.Box("Faraway", {60, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(scene.Casters(), (std::vector<std::string>{"Ground", "Crate"}));
    ASSERT_TRUE(scene.frame.shadow.enabled);
    EXPECT_EQ(scene.frame.shadow.mapSize, RenderSettings::ShadowMapSize());
    EXPECT_GT(scene.frame.shadow.texelWorldSize, 0.0f);
}

TEST_F(ShadowFrame, DrawsNoCasterCanReachSkipTheLookups) {
    // A room's shell that casts nothing (nothing lies behind it), as the data format advises.
    ShadowScene scene;
    scene.world.FindObject("Ground")->GetComponent<engine::MeshRenderer>()->SetCastShadows(false);
    // The crate is the only caster left, and its shadow ends well before this wall. The wall is
    // still drawn, but its draw should have receiveShadows off although its renderer did not ask
    // for that.
    scene.Box("FarWall", {0, 1, 2.9f}, {6, 2, 0.1f})->SetCastShadows(false);
    scene.builder.Build(scene.world, 640, 360, scene.frame);
    ASSERT_TRUE(scene.frame.shadow.enabled);
    std::vector<std::string> receiving;
    for (const auto& d : scene.frame.passes[0].opaque)
        for (engine::SceneObject* root : scene.world.Roots())
            if (d.receiveShadows && root->GetComponent<engine::MeshFilter>() && root->GetTransform().LocalToWorldMatrix() == d.model)
                receiving.push_back(root->Name());
    // Sorted because the order of the opaque draws is not part of what is tested.
    std::sort(receiving.begin(), receiving.end());
    EXPECT_EQ(receiving, (std::vector<std::string>{"Crate", "Ground"}));
}

// Each change alone must be enough to leave the frame without a map. The scene is checked before
// and after the change, so an empty caster list can only come from the change.
TEST_F(ShadowFrame, NoMapWithoutShadowsOrSomethingToReceiveThem) {
    struct Case {
        const char* what;
        std::function<void(ShadowScene&)> change;
    } cases[] = {
        {"shadows off in the settings", [](ShadowScene&) { RenderSettings::SetShadows(false); }},
        {"the light casts none", [](ShadowScene& s) { s.light->SetShadows(false); }},
        {"the light is dark", [](ShadowScene& s) { s.light->SetIntensity(0); }},
        {"no light", [](ShadowScene& s) { s.light->SetEnabled(false); }},
        {"nothing receives", [](ShadowScene& s) {
             for (engine::SceneObject* root : s.world.Roots())
                 if (auto* r = root->GetComponent<engine::MeshRenderer>()) r->SetReceiveShadows(false);
         }},
    };
    for (const auto& c : cases) {
        // The first case switches shadows off in the static settings, and a new scene does not
        // undo that.
        RenderSettings::Reset();
        ShadowScene scene;
        EXPECT_FALSE(scene.Casters().empty()) << "before " << c.what;
        c.change(scene);
        EXPECT_TRUE(scene.Casters().empty()) << c.what;
        EXPECT_FALSE(scene.frame.shadow.enabled) << c.what;
    }
}

// The signature stands for the contents of the map, so an equal one means that the map need not be
// drawn again. It therefore has to react to casters and map size and ignore everything else.
TEST_F(ShadowFrame, TheSignatureChangesExactlyWhenTheMapWould) {
    ShadowScene scene;
    auto signature = [&] {
        scene.builder.Build(scene.world, 640, 360, scene.frame);
        EXPECT_TRUE(scene.frame.shadow.enabled);
        return scene.frame.shadow.signature;
    };
    const auto first = signature();
    EXPECT_EQ(signature(), first) << "nothing moved";
    // A sprite is no caster: moving it changes nothing.
    engine::SceneObject& badge = scene.world.CreateObject("Badge");
    badge.AddComponent<engine::SpriteRenderer>();
    badge.GetTransform().SetPosition({0.2f, 0.3f, 0});
    EXPECT_EQ(signature(), first);
    engine::Transform& crate = scene.world.FindObject("Crate")->GetTransform();
    // A move of one hundredth of a unit is enough to count.
    crate.SetPosition({0, 1.0f, 0.01f});
    EXPECT_NE(signature(), first) << "a caster moved";
    // Moving back restores the first signature, so it is computed from the present state and is
    // not a counter of changes.
    crate.SetPosition({0, 1, 0});
    EXPECT_EQ(signature(), first) << "back where it was";
    RenderSettings::SetShadowMapSize(512);
    EXPECT_NE(signature(), first) << "a smaller map";
}

// Runs without the fixture above, so it resets the static settings itself at the start and at the
// end.
TEST(RenderSettingsTest, QualitySwitchesComeFromThePreferenceStore) {
    testing_support::TempFolder folder;
    RenderSettings::Reset();
    {
        engine::PreferenceStore store(folder / "preferences.json");
        RenderSettings::LoadPreferences(store);
        EXPECT_TRUE(RenderSettings::Shadows()) << "missing keys keep the defaults";
        EXPECT_EQ(RenderSettings::AntiAliasing(), engine::AntiAliasing::EdgeFilter);
        EXPECT_TRUE(RenderSettings::AutomaticScale());
        store.SetInt(RenderSettings::kShadowsKey, 0);
        store.SetInt(RenderSettings::kAntiAliasingKey, 0);
        // Sizes that are not a power of two are rounded up on loading: 3000 lies between 2048 and
        // 4096.
        store.SetInt(RenderSettings::kShadowMapSizeKey, 3000);
        RenderSettings::LoadPreferences(store);
        EXPECT_FALSE(RenderSettings::Shadows());
        EXPECT_EQ(RenderSettings::AntiAliasing(), engine::AntiAliasing::Off);
        EXPECT_EQ(RenderSettings::ShadowMapSize(), 4096) << "rounded up to a power of two";
        // The render scale: a float, a whole number, or out of range.
        const struct {
            const char* what;
            std::function<void()> put;
            float got;
        } scales[] = {
            {"a fixed float", [&] { store.SetFloat(RenderSettings::kRenderScaleKey, 0.75f); }, 0.75f},
            {"a whole number", [&] { store.SetInt(RenderSettings::kRenderScaleKey, 1); }, 1.0f},
            {"below the floor", [&] { store.SetFloat(RenderSettings::kRenderScaleKey, 0.1f); }, 0.5f},
            {"above full size", [&] { store.SetFloat(RenderSettings::kRenderScaleKey, 4.0f); }, 1.0f},
            {"negative: automatic", [&] { store.SetFloat(RenderSettings::kRenderScaleKey, -1.0f); }, 0.0f},
            {"a text: automatic", [&] { store.SetString(RenderSettings::kRenderScaleKey, "half"); }, 0.0f},
            {"zero: automatic", [&] { store.SetFloat(RenderSettings::kRenderScaleKey, 0.0f); }, 0.0f},
        };
        for (const auto& c : scales) {
            // Starts from 0.6, which no case expects, so a load that left the old value standing
            // would be noticed.
            RenderSettings::SetRenderScale(0.6f);
            c.put();
            RenderSettings::LoadPreferences(store);
            EXPECT_FLOAT_EQ(RenderSettings::RenderScale(), c.got) << c.what;
        }
        // NaN compares false with everything and would slip through plain range checks; it has to
        // end as the automatic scale.
        RenderSettings::SetRenderScale(std::nanf(""));
        EXPECT_TRUE(RenderSettings::AutomaticScale()) << "not a number";
    }
    // Sizes are rounded up to a power of two and kept within 256 to 4096: 257 becomes 512, 100000
    // stops at 4096, and zero and negative numbers give 256.
    const struct {
        int asked, got;
    } sizes[] = {{0, 256}, {256, 256}, {257, 512}, {2048, 2048}, {100000, 4096}, {-5, 256}};
    for (const auto& s : sizes) {
        RenderSettings::SetShadowMapSize(s.asked);
        EXPECT_EQ(RenderSettings::ShadowMapSize(), s.got) << s.asked;
    }
    // What one session saves, the next one reads.
    RenderSettings::Reset();
    RenderSettings::SetShadows(false);
    RenderSettings::SetShadowMapSize(1024);
    RenderSettings::SetRenderScale(0.75f);
    {
        engine::PreferenceStore store(folder / "saved.json");
        RenderSettings::SavePreferences(store);
        // Writes the file now, since a second store opens it below.
        store.Flush();
    }
    // Without this reset the saved values would still be in the static settings, and the checks
    // would pass even if nothing had been read.
    RenderSettings::Reset();
    engine::PreferenceStore reopened(folder / "saved.json");
    RenderSettings::LoadPreferences(reopened);
    EXPECT_FALSE(RenderSettings::Shadows());
    EXPECT_EQ(RenderSettings::ShadowMapSize(), 1024);
    EXPECT_FLOAT_EQ(RenderSettings::RenderScale(), 0.75f);
    // This switch was left at its default before saving and has to come back unchanged through the
    // file.
    EXPECT_EQ(RenderSettings::AntiAliasing(), engine::AntiAliasing::EdgeFilter);
    RenderSettings::Reset();
}

} // namespace
