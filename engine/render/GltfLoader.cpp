#include "engine/render/GltfLoader.h"

// tinygltf's implementation is compiled here; its image reading uses the linked stb_image.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_INCLUDE_JSON
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include <cstring>

#include <glm/geometric.hpp>

namespace engine {

namespace {

// Reads component `c` of element `i` of an accessor as a float (normalised integers to 0..1 or -1..1).
class AccessorReader {
public:
    bool Open(const tinygltf::Model& model, int accessorIndex, int wantComponents, std::string& error) {
        if (accessorIndex < 0 || accessorIndex >= static_cast<int>(model.accessors.size())) {
            error = "accessor " + std::to_string(accessorIndex) + " does not exist";
            return false;
        }
        acc_ = &model.accessors[accessorIndex];
        if (acc_->sparse.isSparse) {
            error = "accessor " + std::to_string(accessorIndex) + " is sparse (not supported)";
            return false;
        }
        if (acc_->bufferView < 0 || acc_->bufferView >= static_cast<int>(model.bufferViews.size())) {
            error = "accessor " + std::to_string(accessorIndex) + " has no buffer view";
            return false;
        }
        const tinygltf::BufferView& view = model.bufferViews[acc_->bufferView];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) {
            error = "buffer view " + std::to_string(acc_->bufferView) + " has no buffer";
            return false;
        }
        const std::vector<unsigned char>& data = model.buffers[view.buffer].data;
        components_ = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(acc_->type));
        componentSize_ = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(acc_->componentType));
        stride_ = acc_->ByteStride(view);
        if (components_ < wantComponents || componentSize_ <= 0 || stride_ <= 0) {
            error = "accessor " + std::to_string(accessorIndex) + " has the wrong type";
            return false;
        }
        const std::size_t start = view.byteOffset + acc_->byteOffset;
        const std::size_t needed = acc_->count == 0 ? 0
                                                    : (acc_->count - 1) * static_cast<std::size_t>(stride_) +
                                                          static_cast<std::size_t>(components_ * componentSize_);
        if (start + needed > data.size() || acc_->byteOffset + needed > view.byteLength) {
            error = "accessor " + std::to_string(accessorIndex) + " reads past the end of its buffer";
            return false;
        }
        base_ = data.data() + start;
        return true;
    }

    std::size_t Count() const { return acc_->count; }

    float Float(std::size_t i, int c) const {
        const unsigned char* p = base_ + i * static_cast<std::size_t>(stride_) + static_cast<std::size_t>(c * componentSize_);
        switch (acc_->componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return Read<float>(p);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return Scaled(Read<std::uint8_t>(p), 255.0f);
        case TINYGLTF_COMPONENT_TYPE_BYTE: return std::max(Scaled(Read<std::int8_t>(p), 127.0f), -1.0f);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return Scaled(Read<std::uint16_t>(p), 65535.0f);
        case TINYGLTF_COMPONENT_TYPE_SHORT: return std::max(Scaled(Read<std::int16_t>(p), 32767.0f), -1.0f);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return static_cast<float>(Read<std::uint32_t>(p));
        default: return 0.0f;
        }
    }

    bool Index(std::size_t i, std::uint32_t& out) const {
        const unsigned char* p = base_ + i * static_cast<std::size_t>(stride_);
        switch (acc_->componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out = Read<std::uint8_t>(p); return true;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: out = Read<std::uint16_t>(p); return true;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: out = Read<std::uint32_t>(p); return true;
        default: return false;
        }
    }

private:
    template <typename T>
    static T Read(const unsigned char* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    float Scaled(float v, float max) const { return acc_->normalized ? v / max : v; }

    const tinygltf::Accessor* acc_ = nullptr;
    const unsigned char* base_ = nullptr;
    int components_ = 0, componentSize_ = 0, stride_ = 0;
};

bool ReadPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim, std::vector<Vertex>& vertices,
                   std::vector<std::uint32_t>& indices, std::string& error) {
    const auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end()) {
        error = "a primitive has no POSITION";
        return false;
    }
    AccessorReader positions;
    if (!positions.Open(model, pos->second, 3, error)) return false;
    AccessorReader normals, uvs;
    const auto nrm = prim.attributes.find("NORMAL");
    const bool withNormals = nrm != prim.attributes.end();
    if (withNormals && (!normals.Open(model, nrm->second, 3, error) || normals.Count() != positions.Count())) {
        if (error.empty()) error = "NORMAL and POSITION counts differ";
        return false;
    }
    const auto tex = prim.attributes.find("TEXCOORD_0");
    const bool withUvs = tex != prim.attributes.end();
    if (withUvs && (!uvs.Open(model, tex->second, 2, error) || uvs.Count() != positions.Count())) {
        if (error.empty()) error = "TEXCOORD_0 and POSITION counts differ";
        return false;
    }
    const std::uint32_t base = static_cast<std::uint32_t>(vertices.size());
    for (std::size_t i = 0; i < positions.Count(); ++i) {
        Vertex v;
        // Mirror X: glTF's right is -X, ours is +X.
        v.position = {-positions.Float(i, 0), positions.Float(i, 1), positions.Float(i, 2)};
        if (withNormals) v.normal = {-normals.Float(i, 0), normals.Float(i, 1), normals.Float(i, 2)};
        if (withUvs) v.uv = {uvs.Float(i, 0), uvs.Float(i, 1)};
        vertices.push_back(v);
    }

    std::vector<std::uint32_t> local;
    if (prim.indices >= 0) {
        AccessorReader idx;
        if (!idx.Open(model, prim.indices, 1, error)) return false;
        for (std::size_t i = 0; i < idx.Count(); ++i) {
            std::uint32_t v = 0;
            if (!idx.Index(i, v)) {
                error = "indices must be unsigned integers";
                return false;
            }
            local.push_back(v);
        }
    } else {
        for (std::size_t i = 0; i < positions.Count(); ++i) local.push_back(static_cast<std::uint32_t>(i));
    }
    if (local.size() % 3 != 0) {
        error = "a triangle list has " + std::to_string(local.size()) + " indices";
        return false;
    }
    // The mirror turns counter-clockwise fronts into clockwise ones seen from the back; swapping two
    // corners keeps the front where glTF had it (clockwise seen from the front, as the engine wants).
    for (std::size_t i = 0; i < local.size(); i += 3) {
        if (local[i] >= positions.Count() || local[i + 1] >= positions.Count() || local[i + 2] >= positions.Count()) {
            error = "triangle " + std::to_string(i / 3) + " refers to a vertex that does not exist";
            return false;
        }
        indices.push_back(base + local[i]);
        indices.push_back(base + local[i + 2]);
        indices.push_back(base + local[i + 1]);
    }
    if (!withNormals) {
        // Smooth normals from this primitive's triangles (the cross product points out of the front).
        std::vector<glm::vec3> sums(positions.Count(), glm::vec3(0.0f));
        for (std::size_t i = indices.size() - local.size(); i < indices.size(); i += 3) {
            const glm::vec3& a = vertices[indices[i]].position;
            const glm::vec3 n = glm::cross(vertices[indices[i + 1]].position - a, vertices[indices[i + 2]].position - a);
            for (int k = 0; k < 3; ++k) sums[indices[i + k] - base] += n;
        }
        for (std::size_t v = 0; v < sums.size(); ++v) {
            const float len = glm::length(sums[v]);
            vertices[base + v].normal = len > 0.0f ? sums[v] / len : glm::vec3(0.0f, 1.0f, 0.0f);
        }
    }
    return true;
}

} // namespace

bool LoadGltfMeshes(const std::filesystem::path& file, std::vector<std::shared_ptr<Mesh>>& meshes, std::string& error) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    const bool binary = file.extension() == ".glb";
    const std::string path = file.string();
    const bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, path)
                           : loader.LoadASCIIFromFile(&model, &err, &warn, path);
    if (!ok) {
        error = path + ": cannot read glTF: " + (err.empty() ? std::string("unknown error") : err);
        while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
        return false;
    }
    std::vector<std::shared_ptr<Mesh>> loaded;
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
        const tinygltf::Mesh& src = model.meshes[m];
        const std::string name = src.name.empty() ? "mesh" + std::to_string(m) : src.name;
        std::vector<Vertex> vertices;
        std::vector<std::uint32_t> indices;
        std::vector<SubMesh> subs;
        for (std::size_t p = 0; p < src.primitives.size(); ++p) {
            const tinygltf::Primitive& prim = src.primitives[p];
            const int mode = prim.mode < 0 ? TINYGLTF_MODE_TRIANGLES : prim.mode;
            if (mode != TINYGLTF_MODE_TRIANGLES) continue; // points and lines are not drawn
            const std::uint32_t first = static_cast<std::uint32_t>(indices.size());
            std::string why;
            if (!ReadPrimitive(model, prim, vertices, indices, why)) {
                error = path + ": mesh \"" + name + "\" primitive " + std::to_string(p) + ": " + why;
                return false;
            }
            subs.push_back({first, static_cast<std::uint32_t>(indices.size()) - first});
        }
        if (subs.empty()) continue;
        auto mesh = std::make_shared<Mesh>(name);
        std::string why;
        if (!mesh->SetGeometry(std::move(vertices), std::move(indices), std::move(subs), &why)) {
            error = path + ": " + why;
            return false;
        }
        loaded.push_back(std::move(mesh));
    }
    if (loaded.empty()) {
        error = path + ": no triangle meshes";
        return false;
    }
    meshes.insert(meshes.end(), loaded.begin(), loaded.end());
    return true;
}

} // namespace engine
