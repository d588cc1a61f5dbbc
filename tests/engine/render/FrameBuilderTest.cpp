/*
 * Runs FrameBuilder::Build on small worlds and checks the RenderFrame it fills, with no window or
 * render backend involved. The fixture's helpers put boxes and cameras into a world. Build then
 * turns each enabled camera into a pass with sorted opaque and transparent draws, plus batched
 * vertices for billboards. Several tests call Build again on the same frame, so they also check
 * that nothing from the earlier build is left in it. Draws are traced back to objects by their
 * model matrix, so objects in one test need different poses.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/World.h"
#include "engine/math/Euler.h"
#include "engine/render/BillboardRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/SpriteRenderer.h"

using engine::BatchVertex;
using engine::Camera;
using engine::Color;
using engine::RenderFrame;
using engine::SceneObject;
using engine::World;

namespace {

// GoogleTest makes a new fixture for each test, so every test starts with an empty world. The mesh
// and the two materials are shared by all the boxes of that test; glass takes the Sprite shader,
// which puts its draws in the transparent list.
struct FrameFixture : ::testing::Test {
    World world;
    std::shared_ptr<engine::Mesh> box = std::make_shared<engine::Mesh>(engine::primitives::Box());
    std::shared_ptr<engine::Material> opaque = std::make_shared<engine::Material>("Opaque");
    std::shared_ptr<engine::Material> glass = std::make_shared<engine::Material>("Glass", engine::Shader::Find("Sprite"));

    // A null material means the fixture's opaque one. The returned reference lets a test go on to
    // scale, hide or disable the box it just made.
    SceneObject& Box(const char* name, glm::vec3 position, int layer = 0, std::shared_ptr<engine::Material> material = nullptr) {
        SceneObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.SetLayer(layer);
        o.AddComponent<engine::MeshFilter>()->SetMesh(box);
        auto* r = o.AddComponent<engine::MeshRenderer>();
        r->SetMaterial(material ? material : opaque);
        return o;
    }
    // The mask holds one bit per layer: 1u << 5 sees layer 5 alone and ~0u sees every layer. Depth
    // decides the order of the passes, lowest first.
    Camera* MakeCamera(const char* name, float depth, std::uint32_t mask) {
        Camera* c = world.CreateObject(name).AddComponent<Camera>();
        c->SetDepth(depth);
        c->SetCullingMask(mask);
        return c;
    }
    // A draw carries no object name, so this looks for root objects with a MeshFilter whose matrix
    // equals the draw's exactly. Two boxes in the same pose would both be listed for each draw,
    // and a child object would not be found at all.
    static std::vector<std::string> Names(const std::vector<engine::MeshDraw>& draws, const World& w) {
        std::vector<std::string> names;
        for (const auto& d : draws)
            for (SceneObject* root : w.Roots())
                if (root->GetComponent<engine::MeshFilter>() && root->GetTransform().LocalToWorldMatrix() == d.model)
                    names.push_back(root->Name());
        return names;
    }
};

TEST_F(FrameFixture, PassesFollowDepthAndLayersAndSortTheirDraws) {
    // The UI camera is made first but has the greater depth, 5 against 0, so the expected order
    // cannot come from the order of creation.
    Camera* ui = MakeCamera("UI", 5, 1u << 5);
    ui->SetClearFlags(engine::CameraClearFlags::Depth);
    Camera* main = MakeCamera("Main", 0, ~(1u << 5));
    Box("Far", {0, 0, 10});
    Box("Near", {0.5f, 0, 4});
    Box("Preview", {0, 0, 5}, 5);
    // The cameras stay at the origin looking along +Z. This box is behind them, and Aside, at x 40
    // and z 5, lies about 83 degrees off the view axis, so both must be culled.
    Box("Behind", {0, 0, -5});
    Box("Aside", {40, 0, 5});
    Box("Off", {0, 0, 6}).GetComponent<engine::MeshRenderer>()->SetEnabled(false);
    Box("Hidden", {0, 0, 7}).SetActive(false);
    Box("GlassNear", {0, 0, 3}, 0, glass);
    Box("GlassFar", {0, 0, 8}, 0, glass);

    engine::FrameBuilder builder;
    RenderFrame frame;
    builder.Build(world, 640, 360, frame);
    // An ASSERT, because the lines below index both passes and would read past the end if one were
    // missing.
    ASSERT_EQ(frame.passes.size(), 2u);
    EXPECT_EQ(frame.passes[0].camera, main);
    EXPECT_EQ(frame.passes[1].camera, ui);
    EXPECT_EQ(frame.passes[1].clear, engine::CameraClearFlags::Depth);
    EXPECT_FLOAT_EQ(frame.passes[0].view.Aspect(), 640.0f / 360.0f);
    // Far was created before Near, so only sorting gives this order: opaque draws run front to
    // back, z 4 before z 10.
    EXPECT_EQ(Names(frame.passes[0].opaque, world), (std::vector<std::string>{"Near", "Far"}));
    // Transparent draws run the other way, z 8 before z 3, because blending needs what lies behind
    // to be drawn already.
    EXPECT_EQ(Names(frame.passes[0].transparent, world), (std::vector<std::string>{"GlassFar", "GlassNear"}));
    EXPECT_EQ(Names(frame.passes[1].opaque, world), (std::vector<std::string>{"Preview"}));
    EXPECT_TRUE(frame.passes[1].transparent.empty());
    EXPECT_FALSE(frame.light.present);

    // A steady scene gives the same frame again; a camera turned off leaves no pass behind.
    builder.Build(world, 640, 360, frame);
    EXPECT_EQ(Names(frame.passes[0].opaque, world), (std::vector<std::string>{"Near", "Far"}));
    main->SetEnabled(false);
    builder.Build(world, 640, 360, frame);
    ASSERT_EQ(frame.passes.size(), 1u);
    EXPECT_EQ(frame.passes[0].camera, ui);
    EXPECT_EQ(Names(frame.passes[0].opaque, world), (std::vector<std::string>{"Preview"}));
    // Slot 0 held Main's two glass draws in the previous build; a pass reused without emptying its
    // lists would still show them.
    EXPECT_TRUE(frame.passes[0].transparent.empty());
}

TEST_F(FrameFixture, ARoomAroundTheCameraIsDrawnAfterWhatStandsInIt) {
    // Opaque draws go front to back by their farthest point: the room's centre is nearer than
    // the crate's, but its far wall is behind it, so the crate's pixels are shaded once.
    MakeCamera("Main", 0, ~0u);
    Box("Crate", {0, 0, 3});
    // The box is one unit wide, so the room spans z -5 to 7 and holds the camera. The far sides
    // lie at 3.5 for the crate, 6.5 for the shelf and 7 for the room, while sorting by centres
    // would put the room first.
    Box("Room", {0, 0, 1}).GetTransform().SetLocalScale(glm::vec3(12));
    Box("Shelf", {0, 0, 6});
    engine::FrameBuilder builder;
    RenderFrame frame;
    builder.Build(world, 640, 360, frame);
    EXPECT_EQ(Names(frame.passes[0].opaque, world), (std::vector<std::string>{"Crate", "Shelf", "Room"}));
}

TEST_F(FrameFixture, EverySubMeshGetsItsMaterialSlot) {
    MakeCamera("Main", 0, ~0u);
    auto twoParts = std::make_shared<engine::Mesh>(engine::primitives::Box());
    // Copies, so that SetGeometry is not handed references to the very arrays it replaces.
    std::vector<engine::Vertex> v = twoParts->Vertices();
    std::vector<std::uint32_t> i = twoParts->Indices();
    // Each range is a first index and a count: 0 to 17, then 18 to 35, six triangles each.
    ASSERT_TRUE(twoParts->SetGeometry(v, i, {{0, 18}, {18, 18}}));
    SceneObject& o = Box("Parts", {0, 0, 5});
    o.GetComponent<engine::MeshFilter>()->SetMesh(twoParts);
    auto wood = std::make_shared<engine::Material>("Wood");
    // Slots pair with sub-meshes by position: opaque goes to sub-mesh 0, wood to sub-mesh 1.
    o.GetComponent<engine::MeshRenderer>()->SetSharedMaterials({opaque, wood});
    engine::FrameBuilder builder;
    RenderFrame frame;
    builder.Build(world, 100, 100, frame);
    ASSERT_EQ(frame.passes[0].opaque.size(), 2u);
    EXPECT_EQ(frame.passes[0].opaque[0].material, opaque.get());
    EXPECT_EQ(frame.passes[0].opaque[1].material, wood.get());
    EXPECT_EQ(frame.passes[0].opaque[1].subMesh, 1u);
    o.GetComponent<engine::MeshRenderer>()->SetSharedMaterials({nullptr, wood});
    builder.Build(world, 100, 100, frame);
    ASSERT_EQ(frame.passes[0].opaque.size(), 1u) << "an empty slot draws nothing";
}

TEST_F(FrameFixture, LightAndEventReachTheFrame) {
    MakeCamera("Main", 0, ~0u);
    SceneObject& sun = world.CreateObject("Sun");
    sun.GetTransform().SetEulerAngles({90, 0, 0}); // pointing straight down
    auto* light = sun.AddComponent<engine::Light>();
    light->SetIntensity(2);
    int raised = 0;
    // The event is static and outlives this test, while the handler captures locals and the
    // fixture by reference. It has to be removed by its token before they go, and that happens
    // ahead of the ASSERT below, which could leave the test early.
    auto token = engine::FrameBuilder::OnFrameBuilt.Add([&](const World& w, RenderFrame& f) {
        ++raised;
        EXPECT_EQ(&w, &world);
        f.overlay.Begin(nullptr, nullptr, 0);
    });
    engine::FrameBuilder builder;
    RenderFrame frame;
    builder.Build(world, 100, 100, frame);
    engine::FrameBuilder::OnFrameBuilt.Remove(token);
    EXPECT_EQ(raised, 1);
    // The batch opened by the handler is still in the frame after Build returns, though no vertex
    // was put into it.
    EXPECT_EQ(frame.overlay.batches.size(), 1u);
    ASSERT_TRUE(frame.light.present);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(frame.light.direction, glm::vec3(0, -1, 0), 1e-5f)));
    EXPECT_FLOAT_EQ(frame.light.intensity, 2);
}

TEST_F(FrameFixture, BillboardsTurnTheirFrontToEachCamera) {
    Camera* a = MakeCamera("A", 0, ~0u);
    Camera* b = MakeCamera("B", 1, ~0u);
    // Camera B views the first square from the side while A views it from the origin, so one set
    // of corners could not face both.
    b->GetTransform().SetPosition({10, 3, 5});
    b->GetTransform().LookAt({0, 0, 5});
    auto* smoke = world.CreateObject("Smoke").AddComponent<engine::BillboardRenderer>();
    smoke->Billboards().push_back({{0, 0, 5}, 2.0f, 30.0f, Color(1, 1, 1, 0.5f)});
    smoke->Billboards().push_back({{1, 1, 6}, 0.5f, 0.0f, Color::White()});
    engine::FrameBuilder builder;
    RenderFrame frame;
    builder.Build(world, 100, 100, frame);
    ASSERT_EQ(frame.passes.size(), 2u);
    for (std::size_t p = 0; p < 2; ++p) {
        const auto& pass = frame.passes[p];
        ASSERT_EQ(pass.batches.batches.size(), 1u);
        const engine::VertexBatch& batch = pass.batches.batches[0];
        // Both billboards share one batch without indices: 2 squares x 2 triangles x 3 vertices =
        // 12.
        ASSERT_EQ(batch.vertexCount, 12u);
        ASSERT_EQ(pass.batches.vertices.size(), batch.firstVertex + batch.vertexCount);
        const BatchVertex* verts = &pass.batches.vertices[batch.firstVertex];
        const glm::vec3 eye = p == 0 ? a->GetTransform().Position() : b->GetTransform().Position();
        for (std::size_t t = 0; t < batch.vertexCount; t += 3) {
            // The cross product of two edges gives the side the triangle's winding faces; a
            // positive dot product with the direction to the eye means that side is turned to this
            // camera.
            const glm::vec3 face = glm::cross(verts[t + 1].position - verts[t].position, verts[t + 2].position - verts[t].position);
            EXPECT_GT(glm::dot(face, eye - verts[t].position), 0.0f) << "triangle " << t / 3 << " of pass " << p;
        }
        // The first square keeps its size whatever its turn: its corners lie sqrt(2) from its centre.
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(glm::distance(verts[k].position, glm::vec3(0, 0, 5)), std::sqrt(2.0f), 1e-4f);
        // The half-transparent square comes first in both passes, so squares keep their list
        // order. From A the second one is farther away, and sorting by distance would have swapped
        // them.
        EXPECT_FLOAT_EQ(verts[0].color.a, 0.5f);
    }
}

TEST_F(FrameFixture, SpritesSitOnTheirPivotWithTheirRectangle) {
    MakeCamera("Main", 0, ~0u);
    auto texture = std::make_shared<engine::Texture>("Atlas", engine::Image(200, 100));
    // The rectangle is in pixels, x, y, width and height; then come the pivot as a fraction of
    // that rectangle and the pixels per unit.
    auto sprite = std::make_shared<engine::Sprite>("Badge", texture, glm::vec4(100, 0, 100, 50), glm::vec2(0.5f, 0.0f), 100.0f);
    SceneObject& o = world.CreateObject("Emblem");
    o.GetTransform().SetPosition({0, 0, 5});
    auto* r = o.AddComponent<engine::SpriteRenderer>();
    r->SetSprite(sprite);
    r->SetColor(Color::Red());
    engine::FrameBuilder builder;
    RenderFrame frame;
    builder.Build(world, 100, 100, frame);
    ASSERT_EQ(frame.passes[0].transparent.size(), 1u);
    const engine::MeshDraw& d = frame.passes[0].transparent[0];
    EXPECT_EQ(d.mainTexture, texture.get());
    EXPECT_EQ(d.tint, Color::Red());
    // Offset and size as fractions of the 200 x 100 texture: 100/200, 0/100, 100/200, 50/100.
    EXPECT_EQ(d.uvRect, glm::vec4(0.5f, 0, 0.5f, 0.5f));
    // 100 x 50 pixels at 100 per unit: 1 x 0.5 units, standing on its bottom-centre pivot.
    const glm::vec3 low = glm::vec3(d.model * glm::vec4(-0.5f, -0.5f, 0, 1));
    const glm::vec3 high = glm::vec3(d.model * glm::vec4(0.5f, 0.5f, 0, 1));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(low, glm::vec3(-0.5f, 0, 5), 1e-5f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(high, glm::vec3(0.5f, 0.5f, 5), 1e-5f)));
    r->SetFlipX(true);
    builder.Build(world, 100, 100, frame);
    // A flip starts at the right edge, 0.5 + 0.5 = 1, and runs back with width -0.5. The draw is
    // fetched again because Build has refilled the list that d refers into.
    EXPECT_EQ(frame.passes[0].transparent[0].uvRect, glm::vec4(1.0f, 0, -0.5f, 0.5f));
}

} // namespace
