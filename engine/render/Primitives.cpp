/*
 * Generates the basic shapes as meshes. Each shape function fills a Builder, adding vertices first
 * and then joining them by the indices Add returned, and ends with Build, which computes tangents
 * and hands the arrays to a Mesh. Flat faces and caps go through AddRect and AddDisc; round sides
 * are grids of rows whose last column repeats the first. No shape has to care about corner order,
 * because Builder::Triangle settles the winding from the normals.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace engine::primitives {

namespace {

// Collects vertices and triangles; Triangle() orders the corners so that the front (clockwise
// side) faces where the corners' normals point, and drops triangles without area (sphere poles).
class Builder {
public:
    // `n` may have any length but zero, which cannot be normalized. Equal positions are not
    // merged, so hard edges and texture seams come from adding a point again with another normal
    // or uv.
    std::uint32_t Add(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
        vertices_.push_back({p, glm::normalize(n), uv});
        return static_cast<std::uint32_t>(vertices_.size() - 1);
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const glm::vec3& pa = vertices_[a].position;
        // The length of `face` is twice the triangle's area, so the test below drops anything
        // under about 1e-7. For a disc's centre, (1, 0, 0) and (0, 0, 1), the cross product is (0,
        // -1, 0): a bottom cap keeps this order, while a top cap, with normals along +Y, gets b
        // and c swapped.
        const glm::vec3 face = glm::cross(vertices_[b].position - pa, vertices_[c].position - pa);
        if (glm::dot(face, face) < 1e-14f) return;
        const glm::vec3 n = vertices_[a].normal + vertices_[b].normal + vertices_[c].normal;
        if (glm::dot(face, n) < 0.0f) std::swap(b, c);
        indices_.insert(indices_.end(), {a, b, c});
    }
    // The corners must follow the outline in turn, either way round, since the quad is split along
    // a-c. Where two neighbours coincide, as at a pole, one half has no area and is dropped,
    // leaving a single triangle.
    void QuadFace(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    Mesh Build(const char* name) {
        // Tangents need the final indices and are written into the vertices, so this comes before
        // the arrays are moved out. The move empties the builder, so Build is called once, as the
        // last step.
        ComputeTangents(vertices_, indices_, 0, indices_.size());
        Mesh mesh(name);
        mesh.SetGeometry(std::move(vertices_), std::move(indices_));
        return mesh;
    }

private:
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

constexpr float kTau = glm::two_pi<float>();

// A rectangle facing `normal`, seen from the front with `right` to the right and `up` up.
void AddRect(Builder& b, const glm::vec3& centre, const glm::vec3& normal, const glm::vec3& right,
             const glm::vec3& up, int divisions) {
    // At least one cell, which also keeps the divisions by n below from dividing by zero.
    const int n = std::max(divisions, 1);
    std::vector<std::uint32_t> grid;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float u = static_cast<float>(i) / n, v = static_cast<float>(j) / n;
            // Rows run from the bottom edge upwards, but the image's top row is v = 0, hence the
            // flip: the bottom row gets 1 and the top row 0.
            grid.push_back(b.Add(centre + right * (u - 0.5f) + up * (v - 0.5f), normal, {u, 1.0f - v}));
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // With n = 2 there are 9 vertices in rows of 3; the first cell has row = 0 and next =
            // 3 and joins corners 0, 1, 4, 3.
            const int row = j * (n + 1), next = (j + 1) * (n + 1);
            b.QuadFace(grid[row + i], grid[row + i + 1], grid[next + i + 1], grid[next + i]);
        }
}

// A point of the circle of `radius` around the Y axis at height y. Rings repeat their first
// point at the end, so the texture seam gets its own vertices.
glm::vec3 RingPoint(float angle, float radius, float y) { return {radius * std::cos(angle), y, radius * std::sin(angle)}; }

// The cap gets vertices of its own even where a side already has a ring there, because its flat
// normal differs from the side's and the edge must stay sharp.
void AddDisc(Builder& b, float y, float radius, const glm::vec3& normal, int segments) {
    const std::uint32_t centre = b.Add({0, y, 0}, normal, {0.5f, 0.5f});
    std::vector<std::uint32_t> ring;
    for (int i = 0; i <= segments; ++i) {
        const glm::vec3 p = RingPoint(kTau * i / segments, radius, y);
        // Maps the disc straight onto the image: with radius 0.5 the texture coordinates span 0 to
        // 1, and +Z lies towards the image's top.
        ring.push_back(b.Add(p, normal, {0.5f + p.x, 0.5f - p.z}));
    }
    for (int i = 0; i < segments; ++i) b.Triangle(centre, ring[i], ring[i + 1]);
}

} // namespace

// Each face lies half a unit out along its normal. `right` and `up` are chosen as seen from
// outside, so that no face shows its texture mirrored; they do not affect the winding.
Mesh Box() {
    Builder b;
    const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    AddRect(b, -Z * 0.5f, -Z, X, Y, 1);  // front (seen by a camera looking along +Z)
    AddRect(b, Z * 0.5f, Z, -X, Y, 1);   // back
    AddRect(b, X * 0.5f, X, Z, Y, 1);    // right
    AddRect(b, -X * 0.5f, -X, -Z, Y, 1); // left
    AddRect(b, Y * 0.5f, Y, X, Z, 1);    // top
    AddRect(b, -Y * 0.5f, -Y, X, -Z, 1); // bottom
    return b.Build("Box");
}

Mesh Plane(int divisions) {
    Builder b;
    AddRect(b, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, divisions);
    return b.Build("Plane");
}

Mesh Quad() {
    Builder b;
    AddRect(b, {0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 1);
    return b.Build("Quad");
}

Mesh Sphere(int segments, int rings) {
    // Fewer than 3 segments or 2 rings would enclose no volume; two rings are the poles with just
    // the equator between them.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Builder b;
    std::vector<std::uint32_t> grid;
    for (int j = 0; j <= rings; ++j) {
        const float phi = glm::pi<float>() * j / rings; // 0 at the bottom pole
        const float y = -0.5f * std::cos(phi), r = 0.5f * std::sin(phi);
        for (int i = 0; i <= segments; ++i) {
            const glm::vec3 p = RingPoint(kTau * i / segments, r, y);
            // Centred on the origin, so a point's direction is also its normal, even at the poles
            // where r is about 0. A pole is repeated for each column, which gives every copy its
            // own u.
            grid.push_back(b.Add(p, p, {static_cast<float>(i) / segments, 1.0f - static_cast<float>(j) / rings}));
        }
    }
    const int w = segments + 1;
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i)
            b.QuadFace(grid[j * w + i], grid[j * w + i + 1], grid[(j + 1) * w + i + 1], grid[(j + 1) * w + i]);
    return b.Build("Sphere");
}

Mesh Cylinder(int segments) {
    segments = std::max(segments, 3);
    Builder b;
    std::vector<std::uint32_t> bottom, top;
    for (int i = 0; i <= segments; ++i) {
        const float a = kTau * i / segments, u = static_cast<float>(i) / segments;
        const glm::vec3 n = RingPoint(a, 1.0f, 0.0f);
        // The side's normals are horizontal; the caps added below bring separate vertices for the
        // same edges.
        bottom.push_back(b.Add(RingPoint(a, 0.5f, -0.5f), n, {u, 1}));
        top.push_back(b.Add(RingPoint(a, 0.5f, 0.5f), n, {u, 0}));
    }
    for (int i = 0; i < segments; ++i) b.QuadFace(bottom[i], bottom[i + 1], top[i + 1], top[i]);
    AddDisc(b, 0.5f, 0.5f, {0, 1, 0}, segments);
    AddDisc(b, -0.5f, 0.5f, {0, -1, 0}, segments);
    return b.Build("Cylinder");
}

Mesh Capsule(int segments, int hemisphereRings) {
    segments = std::max(segments, 3);
    hemisphereRings = std::max(hemisphereRings, 1);
    Builder b;
    std::vector<std::uint32_t> grid;
    int rows = 0;
    // Rows from the bottom pole to the top pole; the equator row appears once per half sphere,
    // and the two equator rows bound the straight middle.
    for (int half = 0; half < 2; ++half)
        for (int k = 0; k <= hemisphereRings; ++k, ++rows) {
            // phi runs from 0 to a quarter turn in the lower half and on to a half turn in the
            // upper one. With 8 hemisphere rings that makes 18 rows: row 8 lies at y = -0.5 and
            // row 9 at y = 0.5, both with the full radius, so the strip between them is the
            // straight middle.
            const float phi = glm::half_pi<float>() * (half == 0 ? k : hemisphereRings + k) / hemisphereRings;
            const float centreY = half == 0 ? -0.5f : 0.5f;
            const float ny = -std::cos(phi), r = std::sin(phi);
            const float y = centreY + 0.5f * ny;
            for (int i = 0; i <= segments; ++i) {
                const float a = kTau * i / segments;
                const glm::vec3 n = RingPoint(a, r, ny);
                // v follows height, not arc length: y = -1 gives 1 and y = 1 gives 0.
                grid.push_back(b.Add(RingPoint(a, 0.5f * r, y), n, {static_cast<float>(i) / segments, 0.5f - y * 0.5f}));
            }
        }
    const int w = segments + 1;
    for (int j = 0; j + 1 < rows; ++j)
        for (int i = 0; i < segments; ++i)
            b.QuadFace(grid[j * w + i], grid[j * w + i + 1], grid[(j + 1) * w + i + 1], grid[(j + 1) * w + i]);
    return b.Build("Capsule");
}

Mesh Cone(int segments) {
    segments = std::max(segments, 3);
    Builder b;
    // Side normals lean up by the slope: height 1 over radius 0.5.
    auto sideNormal = [](float a) { return glm::vec3(std::cos(a), 0.5f, std::sin(a)); };
    std::vector<std::uint32_t> base;
    for (int i = 0; i <= segments; ++i) {
        const float a = kTau * i / segments;
        base.push_back(b.Add(RingPoint(a, 0.5f, -0.5f), sideNormal(a), {static_cast<float>(i) / segments, 1}));
    }
    for (int i = 0; i < segments; ++i) {
        // The tip has no single normal, so each side triangle gets its own apex vertex, facing
        // along the triangle's middle. With 4 segments the first apex sits at 45 degrees with u =
        // 0.125.
        const float mid = kTau * (i + 0.5f) / segments;
        const std::uint32_t apex = b.Add({0, 0.5f, 0}, sideNormal(mid), {(i + 0.5f) / segments, 0});
        b.Triangle(base[i], base[i + 1], apex);
    }
    AddDisc(b, -0.5f, 0.5f, {0, -1, 0}, segments);
    return b.Build("Cone");
}

// Names match exactly, case included. Each call builds a new mesh with its own Id(), so a caller
// that wants sharing must keep the result.
std::shared_ptr<Mesh> ByName(std::string_view name) {
    Mesh (*make)() = nullptr;
    // The lambdas are needed because a function pointer does not carry default arguments; called
    // inside a lambda, Sphere() still gets its 32 segments and 16 rings.
    if (name == "Box") make = [] { return Box(); };
    else if (name == "Sphere") make = [] { return Sphere(); };
    else if (name == "Cylinder") make = [] { return Cylinder(); };
    else if (name == "Capsule") make = [] { return Capsule(); };
    else if (name == "Cone") make = [] { return Cone(); };
    else if (name == "Plane") make = [] { return Plane(); };
    else if (name == "Quad") make = [] { return Quad(); };
    if (!make) return nullptr;
    return std::make_shared<Mesh>(make());
}

} // namespace engine::primitives
