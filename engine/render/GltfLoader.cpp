/*
 * Loads a glTF file into engine textures, materials, meshes and nodes, mirroring X on the way so
 * that geometry and node poses land in the engine's left-handed frame. LoadGltf works in the order
 * textures, materials, meshes, nodes, because each kind refers to earlier ones by their index in
 * the file. Vertex and index data pass through AccessorReader, which checks an accessor's bounds
 * once and then reads single elements. The first error stops the load with a message, and the
 * caller's asset is replaced only when everything has succeeded.
 */
#include "engine/render/GltfLoader.h"

// tinygltf's implementation is compiled here; its image reading uses the linked stb_image.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_INCLUDE_JSON
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include <cstring>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <glm/gtx/matrix_decompose.hpp>

namespace engine {

namespace {

// Reads component `c` of element `i` of an accessor as a float (normalised integers to 0..1 or -1..1).
class AccessorReader {
public:
    // Must return true before Count, Float or Index is used, since those do no checks of their
    // own. The reader keeps pointers into the model, so the model has to outlive it unchanged.
    // `wantComponents` is a minimum: a four-component accessor passes where three are wanted, and
    // the extra one is just not read.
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
        // The last element needs only its own bytes, not a whole stride. Ten float triples
        // interleaved at stride 32 need 9 * 32 + 12 = 300 bytes; asking for 320 would reject valid
        // files whose last attribute ends the buffer.
        const std::size_t needed = acc_->count == 0 ? 0
                                                    : (acc_->count - 1) * static_cast<std::size_t>(stride_) +
                                                          static_cast<std::size_t>(components_ * componentSize_);
        // Two limits apply: the data must lie inside the buffer that was really loaded, and inside
        // the view that the accessor belongs to.
        if (start + needed > data.size() || acc_->byteOffset + needed > view.byteLength) {
            error = "accessor " + std::to_string(accessorIndex) + " reads past the end of its buffer";
            return false;
        }
        base_ = data.data() + start;
        return true;
    }

    std::size_t Count() const { return acc_->count; }

    // Integers are divided by their type's maximum only when the accessor is marked normalized: an
    // unsigned byte of 255 becomes 1. A normalized signed byte of -128 would give about -1.008, so
    // the signed cases are held at -1.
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

    // Reads whole numbers without going through float, which cannot hold every 32-bit index
    // exactly. Signed and float component types return false and leave `out` alone.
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
        // Copied byte by byte because offsets and strides come from the file, so `p` need not be
        // aligned for T; reading through a cast pointer would be undefined behaviour.
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    float Scaled(float v, float max) const { return acc_->normalized ? v / max : v; }

    const tinygltf::Accessor* acc_ = nullptr;
    const unsigned char* base_ = nullptr;
    int components_ = 0, componentSize_ = 0, stride_ = 0;
};

// Appends one primitive to vertex and index lists that all primitives of a mesh share. A failure
// can leave part of the primitive in the lists, so the caller has to discard them. `error` must be
// empty on entry, because the count checks below use that to tell a failed Open, which has set its
// own message, from a mere difference in counts.
bool ReadPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim, std::vector<Vertex>& vertices,
                   std::vector<std::uint32_t>& indices, std::string& error) {
    const auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end()) {
        error = "a primitive has no POSITION";
        return false;
    }
    AccessorReader positions;
    if (!positions.Open(model, pos->second, 3, error)) return false;
    AccessorReader normals, uvs, tangents;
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
    // Tangents only mean something with the normals they were made for.
    const auto tan = prim.attributes.find("TANGENT");
    const bool withTangents = withNormals && tan != prim.attributes.end();
    if (withTangents && (!tangents.Open(model, tan->second, 4, error) || tangents.Count() != positions.Count())) {
        if (error.empty()) error = "TANGENT and POSITION counts differ";
        return false;
    }
    // File indices count from the primitive's own first vertex. If earlier primitives left 24
    // vertices in the list, this one's index 0 becomes 24.
    const std::uint32_t base = static_cast<std::uint32_t>(vertices.size());
    for (std::size_t i = 0; i < positions.Count(); ++i) {
        Vertex v;
        // Mirror X: glTF's right is -X, ours is +X.
        v.position = {-positions.Float(i, 0), positions.Float(i, 1), positions.Float(i, 2)};
        if (withNormals) v.normal = {-normals.Float(i, 0), normals.Float(i, 1), normals.Float(i, 2)};
        if (withUvs) v.uv = {uvs.Float(i, 0), uvs.Float(i, 1)};
        // The mirror turns the frame (normal, tangent, bitangent) inside out: with the bitangent
        // still pointing up the image, cross(normal, tangent) now points the other way.
        if (withTangents)
            v.tangent = {-tangents.Float(i, 0), tangents.Float(i, 1), tangents.Float(i, 2),
                         tangents.Float(i, 3) < 0.0f ? 1.0f : -1.0f};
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
        // Without an index accessor the vertices form triangles in the order they are stored: 0 1
        // 2, then 3 4 5.
        for (std::size_t i = 0; i < positions.Count(); ++i) local.push_back(static_cast<std::uint32_t>(i));
    }
    // The loop below reads three indices at a time, so a leftover one or two would take it past
    // the end.
    if (local.size() % 3 != 0) {
        error = "a triangle list has " + std::to_string(local.size()) + " indices";
        return false;
    }
    // The mirror turns counter-clockwise fronts into clockwise ones seen from the back; swapping two
    // corners keeps the front where glTF had it (clockwise seen from the front, as the engine wants).
    for (std::size_t i = 0; i < local.size(); i += 3) {
        // Checked before the base is added: a too large index could otherwise land on a vertex of
        // another primitive, and the normal sums below are sized for this primitive alone.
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
        // Only the indices this call appended are visited, so normals of earlier primitives stay
        // as they are. The cross product's length is twice the triangle's area, so large triangles
        // weigh more in a shared vertex's normal.
        for (std::size_t i = indices.size() - local.size(); i < indices.size(); i += 3) {
            const glm::vec3& a = vertices[indices[i]].position;
            const glm::vec3 n = glm::cross(vertices[indices[i + 1]].position - a, vertices[indices[i + 2]].position - a);
            for (int k = 0; k < 3; ++k) sums[indices[i + k] - base] += n;
        }
        for (std::size_t v = 0; v < sums.size(); ++v) {
            const float len = glm::length(sums[v]);
            // Vertices that no triangle uses, or whose triangles have no area or cancel out, have
            // a zero sum. They get straight up instead of a division by zero.
            vertices[base + v].normal = len > 0.0f ? sums[v] / len : glm::vec3(0.0f, 1.0f, 0.0f);
        }
    }
    // Comes after the normals are complete, and is given just the range of indices added by this
    // call.
    if (!withTangents) ComputeTangents(vertices, indices, indices.size() - local.size(), local.size());
    return true;
}

// One 8-bit RGBA image from a decoded glTF image (1 to 4 channels of 8 or 16 bits).
bool ToImage(const tinygltf::Image& src, Image& out, std::string& error) {
    // Sizes are checked against the decoded bytes first, so the loop below can index without
    // further tests. An image that is empty or in another bit depth is reported as not decoded.
    const int channels = src.component, bytes = src.bits / 8;
    if (src.width <= 0 || src.height <= 0 || channels < 1 || channels > 4 || (bytes != 1 && bytes != 2) ||
        src.image.size() < static_cast<std::size_t>(src.width) * src.height * channels * bytes) {
        error = "image \"" + src.name + "\" was not decoded (" + std::to_string(src.bits) + "-bit, " +
                std::to_string(channels) + " channels)";
        return false;
    }
    out = Image(src.width, src.height);
    const std::size_t pixels = static_cast<std::size_t>(src.width) * src.height;
    for (std::size_t i = 0; i < pixels; ++i) {
        // Alpha starts at 255, which is what an image with three channels keeps.
        std::uint8_t c[4] = {0, 0, 0, 255};
        for (int k = 0; k < channels; ++k) {
            // 16-bit channels are little-endian as decoded; their high byte is the 8-bit value.
            const std::size_t at = (i * channels + k) * bytes + (bytes - 1);
            // With three 16-bit channels, red of pixel 1 starts at byte 6, and (1 * 3 + 0) * 2 + 1
            // = 7 picks its high byte. For 8-bit channels the added offset is 0.
            c[k] = src.image[at];
        }
        if (channels <= 2) { // grey (and alpha)
            // Alpha has to be taken out of c[1] before the next line overwrites it with grey.
            c[3] = channels == 2 ? c[1] : 255;
            c[1] = c[2] = c[0];
        }
        std::memcpy(&out.rgba[i * 4], c, 4);
    }
    return true;
}

glm::vec3 MirroredPosition(const std::vector<double>& t) {
    return t.size() == 3 ? glm::vec3(-t[0], t[1], t[2]) : glm::vec3(0.0f);
}

// A rotation under the X mirror: the axis's y and z change sign (x stays), the angle turns round.
glm::quat MirroredRotation(const glm::quat& q) { return {q.w, q.x, -q.y, -q.z}; }

// A full matrix wins over separate translation, rotation and scale. In the separate form a missing
// translation gives the origin, while a missing rotation or scale leaves the value `out` already
// has.
void ReadNodePose(const tinygltf::Node& node, GltfNode& out) {
    if (node.matrix.size() == 16) {
        glm::mat4 m(1.0f);
        // Both glTF and glm store matrices by columns, so element c * 4 + r is row r of column c.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(node.matrix[c * 4 + r]);
        const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
        // The mirror is its own inverse: the right one takes an engine point to glTF's frame, the
        // left one brings the result back. Between parent and child the inner mirrors cancel, so
        // chained poses still compose correctly.
        const glm::mat4 e = mirror * m * mirror;
        glm::vec3 skew;
        glm::vec4 perspective;
        // A node holds position, rotation and scale only, so skew and perspective are dropped.
        glm::decompose(e, out.scale, out.rotation, out.position, skew, perspective);
        return;
    }
    out.position = MirroredPosition(node.translation);
    // glTF stores a quaternion as x, y, z, w, while glm's constructor takes w first.
    if (node.rotation.size() == 4)
        out.rotation = MirroredRotation(glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                                                  static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
    // Scale needs no mirroring: flipping X twice along the same axis leaves a scale along the axes
    // unchanged.
    if (node.scale.size() == 3)
        out.scale = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]), static_cast<float>(node.scale[2])};
}

// `n` is how many numbers the factor must have. With 3 the alpha is 1, and a list that is too
// short gives the fallback as a whole.
Color FactorColor(const std::vector<double>& f, std::size_t n, const Color& fallback) {
    if (f.size() < n) return fallback;
    return {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
            n >= 4 ? static_cast<float>(f[3]) : 1.0f};
}

// `textures` must be in the file's texture order, since the material's references are used as
// indices into it. A reference that is negative or past the end sets a null texture.
std::shared_ptr<Material> ReadMaterial(const tinygltf::Material& src, const std::string& name,
                                       const std::vector<std::shared_ptr<Texture>>& textures) {
    auto m = std::make_shared<Material>(name, &Shader::Standard());
    const auto& pbr = src.pbrMetallicRoughness;
    auto texture = [&](int index) -> std::shared_ptr<Texture> {
        return index >= 0 && index < static_cast<int>(textures.size()) ? textures[index] : nullptr;
    };
    m->SetColor("_Color", FactorColor(pbr.baseColorFactor, 4, Color::White()));
    m->SetTexture("_MainTex", texture(pbr.baseColorTexture.index));
    m->SetFloat("_Metallic", static_cast<float>(pbr.metallicFactor));
    m->SetFloat("_Roughness", static_cast<float>(pbr.roughnessFactor));
    m->SetTexture("_MetallicRoughnessMap", texture(pbr.metallicRoughnessTexture.index));
    m->SetTexture("_NormalMap", texture(src.normalTexture.index));
    m->SetFloat("_NormalScale", static_cast<float>(src.normalTexture.scale));
    m->SetTexture("_OcclusionMap", texture(src.occlusionTexture.index));
    m->SetFloat("_OcclusionStrength", static_cast<float>(src.occlusionTexture.strength));
    m->SetColor("_EmissionColor", FactorColor(src.emissiveFactor, 3, Color::Black()));
    return m;
}

} // namespace

// Mesh names take precedence over node names, and among equal names the first in file order is
// returned. The node pass lets a caller ask for a mesh by the object that carries it; nodes
// without a mesh are passed over.
std::shared_ptr<Mesh> GltfAsset::MeshNamed(const std::string& name) const {
    for (const auto& m : meshes)
        if (m->Name() == name) return m;
    for (const auto& n : nodes)
        if (n.name == name && n.mesh) return n.mesh;
    return nullptr;
}

// Materials are created with the load's name prefix in front, so `name` has to include it. Mesh
// names carry no prefix.
std::shared_ptr<Material> GltfAsset::MaterialNamed(const std::string& name) const {
    for (const auto& m : materials)
        if (m->Name() == name) return m;
    return nullptr;
}

bool LoadGltf(const std::filesystem::path& file, GltfAsset& out, std::string& error, const std::string& namePrefix) {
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
    // Everything is gathered here and moved to `out` at the end, so each early return leaves the
    // caller's asset untouched.
    GltfAsset asset;
    for (std::size_t i = 0; i < model.textures.size(); ++i) {
        const tinygltf::Texture& src = model.textures[i];
        // A bad texture fails the load instead of being skipped, because a gap would shift every
        // later texture away from the index that materials use for it.
        if (src.source < 0 || src.source >= static_cast<int>(model.images.size())) {
            error = path + ": texture " + std::to_string(i) + " has no image";
            return false;
        }
        const tinygltf::Image& img = model.images[src.source];
        Image image;
        std::string why;
        if (!ToImage(img, image, why)) {
            error = path + ": texture " + std::to_string(i) + ": " + why;
            return false;
        }
        // The texture's own name comes first, then its image's, then a numbered one such as
        // "texture3".
        const std::string own = !src.name.empty() ? src.name : !img.name.empty() ? img.name : "texture" + std::to_string(i);
        auto texture = std::make_shared<Texture>(namePrefix + own, std::move(image));
        if (src.sampler >= 0 && src.sampler < static_cast<int>(model.samplers.size())) {
            const tinygltf::Sampler& sampler = model.samplers[src.sampler];
            // Point filtering follows the magnification filter alone, and clamping needs both axes
            // to ask for it; in other cases the texture keeps its default settings.
            if (sampler.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) texture->SetFilter(TextureFilter::Point);
            if (sampler.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE && sampler.wrapT == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE)
                texture->SetWrap(TextureWrap::Clamp);
        }
        asset.textures.push_back(std::move(texture));
    }
    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        const tinygltf::Material& src = model.materials[i];
        const std::string own = src.name.empty() ? "material" + std::to_string(i) : src.name;
        asset.materials.push_back(ReadMaterial(src, namePrefix + own, asset.textures));
    }
    std::shared_ptr<Material> fallback; // glTF's default material, made when a primitive names none

    // Indexed like the file's meshes, with null where a mesh has no triangles. asset.meshes leaves
    // those out, so its positions can differ from the indices that nodes use.
    std::vector<std::shared_ptr<Mesh>> byIndex(model.meshes.size());
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
        const tinygltf::Mesh& src = model.meshes[m];
        const std::string name = src.name.empty() ? "mesh" + std::to_string(m) : src.name;
        std::vector<Vertex> vertices;
        std::vector<std::uint32_t> indices;
        std::vector<SubMesh> subs;
        std::vector<std::shared_ptr<Material>> materials;
        for (std::size_t p = 0; p < src.primitives.size(); ++p) {
            const tinygltf::Primitive& prim = src.primitives[p];
            // A negative mode counts as triangles, glTF's default. Triangle strips and fans are
            // skipped along with points and lines.
            const int mode = prim.mode < 0 ? TINYGLTF_MODE_TRIANGLES : prim.mode;
            if (mode != TINYGLTF_MODE_TRIANGLES) continue; // points and lines are not drawn
            // Taken before ReadPrimitive grows the list. Primitives of 36 and 12 indices give the
            // submeshes {0, 36} and {36, 12}.
            const std::uint32_t first = static_cast<std::uint32_t>(indices.size());
            std::string why;
            if (!ReadPrimitive(model, prim, vertices, indices, why)) {
                error = path + ": mesh \"" + name + "\" primitive " + std::to_string(p) + ": " + why;
                return false;
            }
            subs.push_back({first, static_cast<std::uint32_t>(indices.size()) - first});
            // Exactly one material is pushed for each submesh, so the two lists stay parallel even
            // when primitives are skipped.
            if (prim.material >= 0 && prim.material < static_cast<int>(asset.materials.size())) {
                materials.push_back(asset.materials[prim.material]);
            } else {
                if (!fallback) {
                    fallback = ReadMaterial(tinygltf::Material(), namePrefix + "default", {});
                    fallback->SetFloat("_Metallic", 1.0f);
                    fallback->SetFloat("_Roughness", 1.0f);
                }
                materials.push_back(fallback);
            }
        }
        if (subs.empty()) continue;
        auto mesh = std::make_shared<Mesh>(name);
        std::string why;
        if (!mesh->SetGeometry(std::move(vertices), std::move(indices), std::move(subs), &why)) {
            error = path + ": " + why;
            return false;
        }
        mesh->SetFileMaterials(std::move(materials));
        byIndex[m] = mesh;
        asset.meshes.push_back(std::move(mesh));
    }
    // Added only after all meshes are read: in the list earlier, it would make a material index
    // one past the file's last look valid.
    if (fallback) asset.materials.push_back(fallback);
    if (asset.meshes.empty()) {
        error = path + ": no triangle meshes";
        return false;
    }
    // All nodes exist before any is filled, because a child may come later in the file than its
    // parent. The loop writes the parent link into the child's entry, and filling that entry later
    // does not touch it.
    asset.nodes.resize(model.nodes.size());
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& src = model.nodes[i];
        GltfNode& node = asset.nodes[i];
        node.name = src.name.empty() ? "node" + std::to_string(i) : src.name;
        if (src.mesh >= 0 && src.mesh < static_cast<int>(byIndex.size())) node.mesh = byIndex[src.mesh];
        ReadNodePose(src, node);
        for (int child : src.children)
            if (child >= 0 && child < static_cast<int>(asset.nodes.size())) asset.nodes[child].parent = static_cast<int>(i);
    }
    out = std::move(asset);
    return true;
}

// Appends to `meshes`, keeping what is already there, and adds nothing when the load fails.
bool LoadGltfMeshes(const std::filesystem::path& file, std::vector<std::shared_ptr<Mesh>>& meshes, std::string& error) {
    GltfAsset asset;
    if (!LoadGltf(file, asset, error)) return false;
    meshes.insert(meshes.end(), asset.meshes.begin(), asset.meshes.end());
    return true;
}

} // namespace engine
