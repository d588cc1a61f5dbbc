/*
 * Checks geometry from three sources: the built-in primitives, hand-made vertex lists and glTF
 * files. Two helpers walk the index list three at a time and hold a mesh to the engine's
 * conventions, one for clockwise fronts that agree with the normals, the other for tangents that
 * follow the UVs. Loaded meshes go through the same front check as the primitives, which shows
 * that changing the coordinate frame did not turn their surfaces inside out. Rejected input must
 * leave the previous geometry, or an empty result list, behind.
 */
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/GltfLoader.h"
#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"
#include "support/SourceDir.h"

using engine::Mesh;
namespace prim = engine::primitives;

namespace {

// Compares each component on its own against an absolute tolerance, which suits the small
// coordinates used here.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// Every triangle's clockwise front (cross(b - a, c - a) in the left-handed frame) faces where its
// normals point, and every normal is unit length.
void ExpectFrontsMatchNormals(const Mesh& mesh) {
    const auto& v = mesh.Vertices();
    const auto& idx = mesh.Indices();
    int wrong = 0;
    for (std::size_t i = 0; i < idx.size(); i += 3) {
        // For a = (0, 0, 0), b = (0, 1, 0), c = (1, 0, 0) the cross product is (0, 0, -1), so this
        // triangle's front faces -Z. Swapping b and c would turn it to +Z.
        const glm::vec3 face = glm::cross(v[idx[i + 1]].position - v[idx[i]].position, v[idx[i + 2]].position - v[idx[i]].position);
        const glm::vec3 n = v[idx[i]].normal + v[idx[i + 1]].normal + v[idx[i + 2]].normal;
        // Only the sign matters, so the summed normals need no scaling. A triangle without area
        // has a zero cross product and counts as wrong too, so collapsed triangles, at a sphere's
        // poles for instance, fail here.
        if (glm::dot(face, n) <= 0.0f) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << mesh.Name() << ": triangles facing away from their normals";
    for (const auto& vert : v) EXPECT_NEAR(glm::length(vert.normal), 1.0f, 1e-5f) << mesh.Name();
}

TEST(PrimitivesTest, CountsBoundsNormalsAndTextureCoordinates) {
    // The expected counts are written as sums that can be followed. Sphere(8, 4) has 9 * 5
    // vertices, one more than its divisions each way; four bands of 8 quads would be 64 triangles,
    // less 8 without area at each pole gives 2 * 8 * 3 = 48. Plane(3) has 4 * 4 = 16 vertices and
    // 3 * 3 * 2 = 18 triangles.
    struct Case {
        std::function<Mesh()> make;
        std::size_t vertices, triangles;
        glm::vec3 min, max;
        bool convex; // every normal points away from the centre
    } cases[] = {
        {[] { return prim::Box(); }, 24, 12, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {[] { return prim::Sphere(8, 4); }, 9 * 5, 2 * 8 * 3, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {[] { return prim::Cylinder(8); }, 4 * 8 + 6, 4 * 8, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {[] { return prim::Capsule(8, 3); }, 9 * 8, 4 * 8 * 3, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {[] { return prim::Cone(8); }, 9 + 8 + 10, 2 * 8, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {[] { return prim::Plane(3); }, 16, 18, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false},
        {[] { return prim::Quad(); }, 4, 2, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
    };
    for (const auto& c : cases) {
        const Mesh mesh = c.make();
        SCOPED_TRACE(mesh.Name());
        EXPECT_EQ(mesh.Vertices().size(), c.vertices);
        EXPECT_EQ(mesh.TriangleCount(), c.triangles);
        ExpectNear(mesh.GetBounds().Min(), c.min);
        ExpectNear(mesh.GetBounds().Max(), c.max);
        ExpectFrontsMatchNormals(mesh);
        for (const auto& v : mesh.Vertices()) {
            // Staying within 0..1 means the shapes look the same whether their texture clamps or
            // repeats.
            EXPECT_TRUE(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1);
            if (c.convex) {
                // The shapes are centred on the origin, so a position doubles as the direction
                // away from the centre. Plane and Quad pass through the origin, where this product
                // is 0, and so are marked not convex.
                EXPECT_GT(glm::dot(v.normal, v.position), 0.0f)
                    << "inward normal at " << v.position.x << "," << v.position.y << "," << v.position.z;
            }
        }
    }
}

TEST(PrimitivesTest, FlatShapesFaceTheirDocumentedSides) {
    const Mesh plane = prim::Plane(), quad = prim::Quad(), sphere = prim::Sphere();
    for (const auto& v : plane.Vertices()) ExpectNear(v.normal, {0, 1, 0});
    // A camera looking along +Z sees the quad's front and its texture upright: u grows with x, and
    // v = 0 (the image's top row) is at the top.
    for (const auto& v : quad.Vertices()) {
        ExpectNear(v.normal, {0, 0, -1});
        EXPECT_FLOAT_EQ(v.uv.x, v.position.x + 0.5f);
        // The top edge at y = 0.5 gives v = 0 and the bottom edge at y = -0.5 gives v = 1.
        EXPECT_FLOAT_EQ(v.uv.y, 0.5f - v.position.y);
    }
    // Upright on the box's sides and the cylinder's too.
    const Mesh box = prim::Box(), cylinder = prim::Cylinder(8);
    for (const Mesh* m : {&box, &cylinder})
        for (const auto& v : m->Vertices()) {
            // A small y in the normal picks out the sides. The caps, with normals along Y, have no
            // upright direction and are skipped.
            if (std::abs(v.normal.y) < 0.5f) {
                EXPECT_FLOAT_EQ(v.uv.y, 0.5f - v.position.y) << m->Name();
            }
        }
    // The sphere's surface is at radius 0.5 everywhere.
    for (const auto& v : sphere.Vertices()) EXPECT_NEAR(glm::length(v.position), 0.5f, 1e-5f);
}

// Over every triangle with usable UVs: the tangent runs the way u grows and the bitangent
// (cross(normal, tangent) * w) the way v falls, up the image, as normal maps expect; both are
// unit length and perpendicular to the normal.
void ExpectTangentsFollowTheUvs(const Mesh& mesh) {
    const auto& v = mesh.Vertices();
    const auto& idx = mesh.Indices();
    int wrong = 0, checked = 0;
    for (std::size_t i = 0; i < idx.size(); i += 3) {
        const engine::Vertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        const glm::vec3 e1 = b.position - a.position, e2 = c.position - a.position;
        const glm::vec2 d1 = b.uv - a.uv, d2 = c.uv - a.uv;
        // This is twice the triangle's signed area in UV space. Near zero the UVs give no
        // direction, and dividing by it below would blow up, so such triangles are skipped.
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::abs(det) < 1e-8f) continue;
        // Solves the two edges for the directions in which u and v grow. With e1 = (0, 1, 0), e2 =
        // (1, 0, 0), d1 = (0, -1), d2 = (1, 0) the determinant is 1, alongU is (1, 0, 0) and
        // alongV is (0, -1, 0).
        const glm::vec3 alongU = (e1 * d2.y - e2 * d1.y) / det, alongV = (e2 * d1.x - e1 * d2.x) / det;
        for (const engine::Vertex* vert : {&a, &b, &c}) {
            const glm::vec3 t(vert->tangent), n = vert->normal;
            const glm::vec3 bitangent = glm::cross(n, t) * vert->tangent.w;
            ++checked;
            // Only the side is compared, because a vertex shared by several triangles cannot match
            // each one's direction exactly. alongV is negated because v grows down the image while
            // the bitangent points up.
            if (glm::dot(t, alongU) <= 0.0f || glm::dot(bitangent, -alongV) <= 0.0f) ++wrong;
            EXPECT_NEAR(glm::length(t), 1.0f, 1e-4f);
            EXPECT_NEAR(glm::dot(t, n), 0.0f, 1e-4f);
            EXPECT_EQ(std::abs(vert->tangent.w), 1.0f);
        }
    }
    // Without this, a mesh whose triangles were all skipped would pass with nothing checked.
    EXPECT_GT(checked, 0) << mesh.Name();
    EXPECT_EQ(wrong, 0) << mesh.Name() << ": tangents against the UVs";
}

TEST(PrimitivesTest, TangentsFollowTheTextureCoordinates) {
    // RecalculateTangents is not called here, so the primitives have to arrive with usable
    // tangents. The braced list keeps the meshes alive for the whole loop.
    for (const Mesh& mesh : {prim::Box(), prim::Sphere(12, 6), prim::Cylinder(12), prim::Capsule(12, 3), prim::Cone(12),
                             prim::Plane(2), prim::Quad()}) {
        SCOPED_TRACE(mesh.Name());
        ExpectTangentsFollowTheUvs(mesh);
    }
}

TEST(MeshTest, RecalculatedTangentsHandleMirroredAndMissingUvs) {
    // Two triangles side by side, the right one's texture mirrored (u runs back), and one
    // without any UV spread at all.
    std::vector<engine::Vertex> v(9);
    const glm::vec3 p[9] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {5, 0, 0}};
    const glm::vec2 uv[9] = {{0, 1}, {0, 0}, {1, 1}, {1, 1}, {1, 0}, {0, 1}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    // The tangent is not given here; the values read below must come from the mesh.
    for (int i = 0; i < 9; ++i) v[i] = {p[i], {0, 0, -1}, uv[i]};
    Mesh mesh("Strip");
    ASSERT_TRUE(mesh.SetGeometry(v, {0, 1, 2, 3, 4, 5, 6, 7, 8}));
    mesh.RecalculateTangents();
    const auto& out = mesh.Vertices();
    ExpectNear(glm::vec3(out[0].tangent), {1, 0, 0});
    ExpectNear(glm::vec3(out[3].tangent), {-1, 0, 0});
    // Both bitangents point up the image, +Y here, so the mirrored side's handedness differs.
    ExpectNear(glm::cross(out[0].normal, glm::vec3(out[0].tangent)) * out[0].tangent.w, {0, 1, 0});
    // cross((0, 0, -1), (1, 0, 0)) is (0, -1, 0), so the left triangle needs w = -1 to point up.
    // On the mirrored one the tangent is (-1, 0, 0), the cross product is already (0, 1, 0), and w
    // is +1.
    ExpectNear(glm::cross(out[3].normal, glm::vec3(out[3].tangent)) * out[3].tangent.w, {0, 1, 0});
    EXPECT_EQ(out[0].tangent.w, -out[3].tangent.w);
    // No UVs to follow: still a unit tangent across the normal.
    EXPECT_NEAR(glm::length(glm::vec3(out[6].tangent)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(glm::vec3(out[6].tangent), out[6].normal), 0.0f, 1e-5f);
}

TEST(PrimitivesTest, ByNameKnowsEveryPrimitive) {
    for (const char* name : {"Box", "Sphere", "Cylinder", "Capsule", "Cone", "Plane", "Quad"}) {
        auto mesh = prim::ByName(name);
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_EQ(mesh->Name(), name);
        EXPECT_GT(mesh->TriangleCount(), 0u);
    }
    // Names are matched with their case.
    EXPECT_EQ(prim::ByName("box"), nullptr);
    EXPECT_NE(prim::ByName("Box")->Id(), prim::ByName("Box")->Id()) << "each call makes a new mesh";
}

TEST(MeshTest, SetGeometryRejectsBrokenInputAndKeepsTheOldGeometry) {
    Mesh mesh("Tri");
    std::vector<engine::Vertex> three(3);
    three[1].position = {1, 0, 0};
    three[2].position = {0, 2, 0};
    ASSERT_TRUE(mesh.SetGeometry(three, {0, 1, 2}));
    // Taken after the successful call, so that any rejected call below that still touched the mesh
    // would show as a changed revision.
    const auto revision = mesh.Revision();
    // With three vertices the highest valid index is 2, so 3 is refused. The first sub-mesh
    // reaches index 6 when only 3 exist. The second stays inside the list but does not cover whole
    // triangles, as neither of its numbers is a multiple of 3.
    struct Bad {
        std::vector<std::uint32_t> indices;
        std::vector<engine::SubMesh> subs;
        const char* expect;
    } cases[] = {
        {{0, 1}, {}, "not a multiple of 3"},
        {{0, 1, 3}, {}, "refers to vertex 3"},
        {{0, 1, 2}, {{0, 6}}, "sub-mesh 0"},
        {{0, 1, 2}, {{1, 2}}, "sub-mesh 0"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(mesh.SetGeometry(three, c.indices, c.subs, &error));
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_NE(error.find("Tri"), std::string::npos) << error;
    }
    EXPECT_EQ(mesh.Revision(), revision);
    EXPECT_EQ(mesh.TriangleCount(), 1u);
    ExpectNear(mesh.GetBounds().Max(), {1, 2, 0});
}

TEST(MeshTest, BoundsTransformCoversTheMovedCorners) {
    const Mesh box = prim::Box();
    const engine::Bounds unit = box.GetBounds();
    glm::mat4 m(1.0f);
    // Each glm call multiplies on the right, so a point is scaled first, then rotated and moved
    // last. That is why the centre lands exactly on (10, 0, 0).
    m = glm::translate(m, glm::vec3(10, 0, 0));
    m = glm::rotate(m, glm::radians(45.0f), glm::vec3(0, 1, 0));
    m = glm::scale(m, glm::vec3(2, 1, 1));
    const engine::Bounds moved = unit.Transformed(m);
    for (const auto& v : box.Vertices()) EXPECT_TRUE(moved.Contains(glm::vec3(m * glm::vec4(v.position, 1)), 1e-4f));
    ExpectNear(moved.center, {10, 0, 0});
    // After scaling, the half sizes are 1 along x and 0.5 along z. Turned by 45 degrees both add
    // to x: (1 + 0.5) * 0.7071, about 1.061.
    EXPECT_NEAR(moved.extents.x, (2 + 1) * 0.5f * std::sqrt(0.5f), 1e-4f);
}

TEST(GltfLoaderTest, ReadsMeshesIntoTheEngineFrame) {
    const auto dir = testing_support::SourceDir() / "tests/engine/render/data";
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::string error;
    ASSERT_TRUE(engine::LoadGltfMeshes(dir / "two_meshes.gltf", meshes, error)) << error;
    ASSERT_EQ(meshes.size(), 2u);
    const Mesh& panel = *meshes[0];
    EXPECT_EQ(panel.Name(), "Panel");
    EXPECT_EQ(meshes[1]->Name(), "mesh1") << "unnamed meshes are named by index";
    ASSERT_EQ(panel.SubMeshes().size(), 2u);
    EXPECT_EQ(panel.SubMeshes()[0].indexCount, 6u);
    // The primitives of one glTF mesh become sub-meshes laid end to end: indices 0..5 for the quad
    // and 6..8 for the triangle, with 4 + 3 = 7 vertices in one shared list.
    EXPECT_EQ(panel.SubMeshes()[1].firstIndex, 6u);
    EXPECT_EQ(panel.SubMeshes()[1].indexCount, 3u);
    EXPECT_EQ(panel.Vertices().size(), 7u);
    // X is mirrored: the glTF quad at x 0..1 and the triangle at x 2..3 come in at -1..0 and -3..-2.
    ExpectNear(panel.GetBounds().Min(), {-3, 0, 0});
    ExpectNear(panel.GetBounds().Max(), {0, 1, 2});
    ExpectNear(panel.Vertices()[1].position, {-1, 0, 0});
    // Texture coordinates keep glTF's top-left origin.
    EXPECT_EQ(panel.Vertices()[3].uv, glm::vec2(0, 0));
    EXPECT_EQ(panel.Vertices()[1].uv, glm::vec2(1, 1));
    // Fronts stay where the file had them (+Z and +Y), including normals made for the primitive without any.
    ExpectFrontsMatchNormals(panel);
    // Mirroring a single axis flips the cross product against the normals, so both meshes pass
    // only if the loader also reverses the order of each triangle's corners.
    ExpectFrontsMatchNormals(*meshes[1]);
    ExpectNear(panel.Vertices()[4].normal, {0, 0, 1});
    ExpectNear(meshes[1]->Vertices()[0].normal, {0, 1, 0});
}

TEST(GltfLoaderTest, BrokenFilesGiveErrorsNamingTheFile) {
    const auto dir = testing_support::SourceDir() / "tests/engine/render/data";
    struct Case {
        const char* file;
        const char* expect;
    } cases[] = {
        {"missing.gltf", "missing.gltf"},
        {"not_json.gltf", "not_json.gltf"},
        {"bad_accessor.gltf", "mesh \"Panel\" primitive 0: accessor 3 reads past the end"},
    };
    for (const auto& c : cases) {
        // The list is fresh for each file, so its being empty afterwards shows that a failed load
        // hands out no partial result.
        std::vector<std::shared_ptr<Mesh>> meshes;
        std::string error;
        EXPECT_FALSE(engine::LoadGltfMeshes(dir / c.file, meshes, error)) << c.file;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_TRUE(meshes.empty());
    }
}

} // namespace
