// Reading a model file's node tree the way the engine's loader sees it, and holding a gun's
// .glb against the template that shows it.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderResources.h"
#include "game/foundation/Rotations.h"
#include "support/SourceDir.h"

namespace gun_test {

// The JSON chunk of a glTF binary.
inline nlohmann::json GlbJson(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) return {};
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + 12, 4);
    if (20 + static_cast<std::size_t>(length) > bytes.size()) return {};
    return nlohmann::json::parse(bytes.begin() + 20, bytes.begin() + 20 + length);
}

struct GlbNode {
    std::string path; // below the file's root node: "BoltCarrier/BoltHandle/Knob"
    std::string mesh; // its mesh's name, or empty
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Every node below the root, with its local pose in the game's frame (the loader mirrors X).
inline std::vector<GlbNode> GlbNodes(const nlohmann::json& gltf, const std::string& rootName) {
    std::vector<GlbNode> out;
    const auto& nodes = gltf["nodes"];
    std::function<void(int, const std::string&)> walk = [&](int index, const std::string& prefix) {
        const auto& n = nodes[index];
        GlbNode node;
        node.path = prefix.empty() ? n["name"].get<std::string>() : prefix + "/" + n["name"].get<std::string>();
        if (n.contains("mesh")) node.mesh = gltf["meshes"][n["mesh"].get<int>()]["name"];
        if (n.contains("translation")) {
            const auto& t = n["translation"];
            node.position = {-t[0].get<float>(), t[1].get<float>(), t[2].get<float>()};
        }
        if (n.contains("rotation")) {
            const auto& r = n["rotation"];
            node.rotation = glm::quat(r[3].get<float>(), r[0].get<float>(), -r[1].get<float>(), -r[2].get<float>());
        }
        out.push_back(node);
        if (n.contains("children"))
            for (const auto& c : n["children"]) walk(c.get<int>(), node.path);
    };
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i]["name"] == rootName && nodes[i].contains("children"))
            for (const auto& c : nodes[i]["children"]) walk(c.get<int>(), "");
    return out;
}

inline std::string MeshesFolder() { return (testing_support::SourceDir() / "data" / "meshes").string(); }

// Every node of data/meshes/<model>.glb has an object at the same path below `shownAt` (the
// template's model child in the scene) with the node's local pose, so each moving part turns or
// slides about its own origin; a node's mesh is shown there and nowhere else. At least
// `minMeshes` meshes.
inline void ExpectTheModelMirrorsItsTemplate(const engine::World& world, const std::string& model,
                                             const std::string& shownAt, int minMeshes) {
    const nlohmann::json gltf = GlbJson(MeshesFolder() + "/" + model + ".glb");
    ASSERT_TRUE(gltf.contains("nodes"));
    const std::vector<GlbNode> nodes = GlbNodes(gltf, model);
    int meshes = 0;
    for (const GlbNode& n : nodes) {
        SCOPED_TRACE(n.path);
        engine::SceneObject* o = world.FindObject(shownAt + "/" + n.path);
        ASSERT_NE(o, nullptr) << "the template has no object for the node";
        const engine::Transform& t = o->GetTransform();
        EXPECT_LT(glm::distance(t.LocalPosition(), n.position), 1e-5f);
        EXPECT_LT(AngleBetween(t.LocalRotation(), n.rotation), 0.01f);
        if (n.mesh.empty()) continue;
        ++meshes;
        const auto* filter = o->GetComponent<engine::MeshFilter>();
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(filter->GetMesh());
        EXPECT_EQ(filter->GetMesh(), engine::RenderResources::GetMesh(model + "/" + n.mesh));
    }
    EXPECT_GE(meshes, minMeshes);
    // And the other way round: every mesh of the model the template shows is shown at its node.
    std::vector<engine::MeshFilter*> filters;
    world.FindObject(shownAt)->GetComponentsInChildren(filters, true);
    for (const engine::MeshFilter* f : filters) {
        for (const GlbNode& n : nodes) {
            if (n.mesh.empty() || f->GetMesh() != engine::RenderResources::GetMesh(model + "/" + n.mesh)) continue;
            EXPECT_EQ(&f->Owner(), world.FindObject(shownAt + "/" + n.path)) << n.mesh << " is shown away from its node";
        }
    }
}

} // namespace gun_test
