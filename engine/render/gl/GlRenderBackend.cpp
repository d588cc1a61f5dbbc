/*
 * Draws render frames with OpenGL 3.3, to the window or into an image. DrawFrame sets the order:
 * the shadow map, the camera passes, an optional full-screen filter, then overlays. Meshes,
 * textures, coverage images and packed surface maps are copied to the GPU on first use, copied
 * again when their revision differs, and released by Evict after long disuse. Programs beyond the
 * few built at start are made when a draw first asks for that shader and feature set. The methods
 * share the context's state, so many rely on what an earlier step left bound or enabled.
 */
#include "engine/render/gl/GlRenderBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/PixelRect.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlShaders.h"

namespace engine {

namespace {

// GPU copies not drawn for this many frames are released (their meshes or textures are likely gone).
constexpr std::uint64_t kEvictAfterFrames = 600;
// The texture unit the shadow map stays bound to; material textures use the units below it.
constexpr int kShadowUnit = 7;
// The unit of a lit material's packed surface map (gl::kSurfaceMap).
constexpr int kSurfaceUnit = 6;

// Attribute layout of BatchVertex (position 0, uv 2, colour 3) on the bound vertex array and buffer.
void BindBatchVertexLayout() {
    // glVertexAttribPointer records the buffer bound at this moment, so the vertex array and its
    // buffer must both be bound before the call. Refilling the same buffer with glBufferData keeps
    // the layout valid, which lets DrawBatches and DrawCanvas upload new vertices without
    // repeating it.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, color)));
}

// Returns the shader object, or 0 with the driver's log in `error` and the object already deleted.
// A log longer than the 2048-byte buffer is cut.
GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles both stages and links them. On failure it returns 0, leaves a message in `error` and
// frees what it made, so callers need to test only for 0.
GLuint Link(const std::string& vertex, const std::string& fragment, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // The shaders are still attached, so this only marks them for deletion; GL frees them together
    // with the program, also when the link failed.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}


// One GPU program: a built-in shader in one variant of its features, with the uniform
// locations of the shader's properties and of the per-frame values.
struct Program {
    GLuint id = 0;
    const Shader* shader = nullptr;
    unsigned features = 0;
    std::vector<GLint> propertyLocations; // aligned with shader->Properties()
    // A location of -1 means that the linked program has no such active uniform. GL ignores
    // glUniform calls on -1, so values can be sent without asking which variant uses them.
    GLint model = -1, viewProj = -1, normalMatrix = -1, uvRect = -1, tint = -1;
    GLint eye = -1, lightDir = -1, lightColor = -1, skyTop = -1, skyHorizon = -1, skyBottom = -1;
    GLint ambientUp = -1, ambientDown = -1, exposure = -1;
    GLint shadowMatrix = -1, shadowMap = -1, shadowTexel = -1, shadowNormalOffset = -1;
    GLint surfaceMap = -1, surfaceConstants = -1;
    std::uint64_t passStamp = 0; // the pass whose frame values were last set

    // Needs `id` to be a linked program and `shader` to be set, since it reads the property names
    // from the shader.
    void Resolve() {
        auto at = [this](const char* name) { return glGetUniformLocation(id, name); };
        model = at("uModel");
        viewProj = at("uViewProj");
        normalMatrix = at("uNormalMatrix");
        uvRect = at("uUvRect");
        tint = at("uTint");
        eye = at("uEye");
        lightDir = at("uLightDir");
        lightColor = at("uLightColor");
        skyTop = at("uSkyTop");
        skyHorizon = at("uSkyHorizon");
        skyBottom = at("uSkyBottom");
        ambientUp = at("uAmbientUp");
        ambientDown = at("uAmbientDown");
        exposure = at("uExposure");
        shadowMatrix = at("uShadowMatrix");
        shadowMap = at("uShadowMap");
        shadowTexel = at("uShadowTexel");
        shadowNormalOffset = at("uShadowNormalOffset");
        surfaceMap = at("uSurfaceMap");
        surfaceConstants = at("uSurfaceConstants");
        propertyLocations.clear();
        // Pushed even when the lookup gives -1, so that index i here stays in step with property i
        // in BindMaterial.
        for (const auto& p : shader->Properties()) propertyLocations.push_back(at(p.name.c_str()));
    }
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    // The largest value stands for "not uploaded yet", so Upload fills a new entry on its first
    // use.
    std::uint64_t revision = ~0ull;
    std::uint64_t lastUsed = 0;
};

// The GPU copy of a gl::SurfacePack, kept by the two textures it was made from.
struct SurfaceMap {
    GLuint id = 0;
    // The revisions last examined. Surface stores them even when packing fails, so an unusable
    // pair is not scanned again until one of its textures changes.
    std::uint64_t normalRevision = ~0ull, mrRevision = ~0ull;
    std::uint64_t lastUsed = 0;
    bool usable = false;
    unsigned features = 0;                    // kSurfaceMap and what alpha holds
    float metallic = 1.0f, occlusion = 1.0f; // the channels that hold one value throughout
};

// Two materials can use the same pair of textures with and without occlusion. The flag is part of
// the key so that both results can exist side by side.
struct SurfaceKey {
    std::uint64_t normal = 0, mr = 0;
    bool occlusion = false; // the metallic-roughness map's red channel is the occlusion
    bool operator==(const SurfaceKey&) const = default;
};

struct SurfaceKeyHash {
    std::size_t operator()(const SurfaceKey& k) const {
        // Only the normal map's id is multiplied, so the pairs (1, 2) and (2, 1) give different
        // inputs to the hash. The occlusion flag then flips the lowest bit.
        return std::hash<std::uint64_t>()(k.normal * 0x9E3779B97F4A7C15ull ^ k.mr) ^ (k.occlusion ? 1u : 0u);
    }
};

// Whether every pixel of `image` holds the same value in `channel` (0 red .. 3 alpha).
bool OneValue(const Image& image, int channel) {
    const std::vector<std::uint8_t>& px = image.rgba;
    // Compares with the first pixel and stops at the first difference. Channel 2 looks at bytes 2,
    // 6, 10 and so on; an empty image does not enter the loop and counts as holding one value.
    for (std::size_t i = static_cast<std::size_t>(channel); i < px.size(); i += 4)
        if (px[i] != px[static_cast<std::size_t>(channel)]) return false;
    return true;
}

} // namespace

// Merges two maps into one RGBA image: the normal's red and green, the other map's green, and in
// alpha the one remaining channel that varies. When metallic and occlusion both vary there is no
// room for them, and the result stays unusable.
gl::SurfacePack gl::PackSurface(const Image& normal, const Image& mr, bool occlusion) {
    SurfacePack pack;
    // Equal dimensions and byte counts let the loop below use one index for both images, and the
    // emptiness test comes before pixel 0 is read.
    if (normal.Empty() || normal.width != mr.width || normal.height != mr.height ||
        normal.rgba.size() != mr.rgba.size())
        return pack;
    // Blue is metallic, red occlusion (when the material takes it from this map).
    const bool metallicVaries = !OneValue(mr, 2);
    const bool occlusionVaries = occlusion && !OneValue(mr, 0);
    if (metallicVaries && occlusionVaries) return pack;
    pack.usable = true;
    pack.features = kSurfaceMap | (metallicVaries ? kSurfaceMetallic : 0u) | (occlusionVaries ? kSurfaceOcclusion : 0u);
    // Read from the first pixel, so these stand for the whole image only when the matching feature
    // bit is absent. With `occlusion` set, blue 0 throughout and varying red give metallic 0, the
    // occlusion bit and red in alpha. A red of 51 throughout gives occlusion 0.2 and, if blue is
    // constant as well, alpha 255.
    pack.metallic = mr.rgba[2] / 255.0f;
    pack.occlusion = occlusion ? mr.rgba[0] / 255.0f : 1.0f;
    pack.image = Image(mr.width, mr.height);
    std::vector<std::uint8_t>& out = pack.image.rgba;
    for (std::size_t i = 0; i < out.size(); i += 4) {
        // The normal's blue is not stored, so a shader that samples the pack has to rebuild the
        // third component from the other two.
        out[i] = normal.rgba[i];
        out[i + 1] = normal.rgba[i + 1];
        out[i + 2] = mr.rgba[i + 1];
        out[i + 3] = metallicVaries ? mr.rgba[i + 2] : occlusionVaries ? mr.rgba[i] : 255;
    }
    return pack;
}

namespace {

struct GpuTexture {
    GLuint id = 0;
    // Not 0, because a texture that was never changed has revision 0 and would look as if it had
    // already been uploaded.
    std::uint64_t revision = ~0ull;
    std::uint64_t lastUsed = 0;
    int width = 0, height = 0; // coverage images: the size the copy was made at
};

// An off-screen target: a framebuffer with a colour attachment (a renderbuffer to read back,
// or a texture to filter) and a depth-stencil renderbuffer.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    bool colorIsTexture = false;
    int width = 0, height = 0;

    // Returns at once when the target already has this size and kind of colour attachment.
    // Otherwise the old one is replaced and its picture is lost. Making a new one leaves
    // framebuffer 0 bound, so callers bind the target themselves afterwards.
    bool Ensure(int w, int h, bool asTexture, std::string& error) {
        if (fbo && width == w && height == h && colorIsTexture == asTexture) return true;
        Release();
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &depth);
        if (asTexture) {
            glGenTextures(1, &color);
            glBindTexture(GL_TEXTURE_2D, color);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // Linear: the edge filter samples between texels when it scales the scene up.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        } else {
            glGenRenderbuffers(1, &color);
            glBindRenderbuffer(GL_RENDERBUFFER, color);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (asTexture) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        else glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            error = "off-screen target " + std::to_string(w) + " x " + std::to_string(h) + " is incomplete (" +
                    std::to_string(status) + ")";
            Release();
            return false;
        }
        colorIsTexture = asTexture;
        width = w;
        height = h;
        return true;
    }

    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color && colorIsTexture) glDeleteTextures(1, &color);
        if (color && !colorIsTexture) glDeleteRenderbuffers(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
        width = height = 0;
    }
};

// The main light's depth map, kept while the frame's shadow signature stays the same.
struct ShadowMap {
    GLuint fbo = 0, texture = 0;
    int size = 0;
    std::uint64_t signature = 0;
    bool valid = false;

    // A matching size keeps the map with its depths and its `valid` flag. Another size replaces it
    // and clears `valid`, so that PrepareShadow draws the casters again even when the signature is
    // unchanged.
    bool Ensure(int s) {
        if (fbo && size == s) return true;
        Release();
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s, s, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Outside the map nothing is in shadow: the border is the farthest depth.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        // With compare mode on, a lookup returns the result of "reference <= stored depth" instead
        // of the depth. Against a stored 0.4, a reference of 0.3 gives 1 (lit) and 0.5 gives 0
        // (shadowed). The border depth of 1 passes this test for references up to 1.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        // The framebuffer has no colour attachment; in OpenGL 3.3 it would be reported incomplete
        // if a colour buffer were still selected for drawing or reading.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            Release();
            return false;
        }
        size = s;
        valid = false;
        return true;
    }

    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (texture) glDeleteTextures(1, &texture);
        fbo = texture = 0;
        size = 0;
        valid = false;
    }
};

// Decodes to linear light first and scales by `k` afterwards, so that doubling `k` doubles the
// light. Alpha is dropped.
glm::vec3 Linear(const Color& c, float k = 1.0f) {
    const Color l = SrgbToLinear(c);
    return {l.r * k, l.g * k, l.b * k};
}

class GlRenderBackend final : public RenderBackend {
public:
    // Makes what must exist before the first frame; the GL context has to be current. It stops at
    // the first failure with a message in `error`, and the destructor then deletes what was made
    // so far.
    bool Init(std::string& error) {
        // epoxy gives the version as major times 10 plus minor, so 33 is 3.3, and a result of 31
        // is reported as "3.1".
        if (epoxy_gl_version() < 33) {
            error = "OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                    std::to_string(epoxy_gl_version() % 10);
            return false;
        }
        // The unlit programs now; lit ones in the variants the scene asks for, on first use.
        for (const char* name : {"Unlit", "Sprite", "Particles", "ParticlesAdditive"})
            if (!Build(*Shader::Find(name), 0, error)) return false;
        // ProgramFor falls back on Standard's plain program, so it is built here, where a failure
        // still stops the start.
        if (!Build(Shader::Standard(), 0, error)) return false;
        sky_ = Link(gl::kSkyVertex, gl::kSkyFragment, error);
        if (!sky_) {
            error = "sky: " + error;
            return false;
        }
        skyInvViewProj_ = glGetUniformLocation(sky_, "uInvViewProj");
        skyTop_ = glGetUniformLocation(sky_, "uTop");
        skyHorizon_ = glGetUniformLocation(sky_, "uHorizon");
        skyBottom_ = glGetUniformLocation(sky_, "uBottom");
        depth_ = Link(gl::kDepthVertex, gl::kDepthFragment, error);
        if (!depth_) {
            error = "shadow depth: " + error;
            return false;
        }
        depthModel_ = glGetUniformLocation(depth_, "uModel");
        depthViewProj_ = glGetUniformLocation(depth_, "uViewProj");
        edgeFilter_ = Link(gl::kFullScreenVertex, gl::kEdgeFilterFragment, error);
        if (!edgeFilter_) {
            error = "edge filter: " + error;
            return false;
        }
        edgeStep_ = glGetUniformLocation(edgeFilter_, "uStep");
        edgeOn_ = glGetUniformLocation(edgeFilter_, "uEdges");
        ui_ = Link(gl::kUiVertex, gl::kUiFragment, error);
        if (!ui_) {
            error = "UI: " + error;
            return false;
        }
        uiCanvasToClip_ = glGetUniformLocation(ui_, "uCanvasToClip");
        uiTexture_ = glGetUniformLocation(ui_, "uTexture");
        uiFullSize_ = glGetUniformLocation(ui_, "uFullSize");
        // A core context needs a vertex array bound even for a draw that reads no attributes. The
        // sky and edge filter triangles use this empty one.
        glGenVertexArrays(1, &emptyVao_);
        glGenVertexArrays(1, &batchVao_);
        glGenBuffers(1, &batchVbo_);
        glBindVertexArray(batchVao_);
        glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
        BindBatchVertexLayout();
        glVertexAttrib3f(1, 0.0f, 0.0f, -1.0f);
        glVertexAttrib4f(4, 1.0f, 0.0f, 0.0f, 1.0f);
        // UI quads: the same vertices, drawn through an index buffer of two triangles per quad.
        glGenVertexArrays(1, &uiVao_);
        glGenBuffers(1, &uiVbo_);
        glGenBuffers(1, &uiEbo_);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        BindBatchVertexLayout();
        // The index buffer binding is stored in the bound vertex array, so binding uiVao_ later
        // brings it back. The vertex array must be unbound before that buffer is, or the link
        // would be lost.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo_);
        glBindVertexArray(0);
        white_ = MakeSolid(255, 255, 255, 255);
        black_ = MakeSolid(0, 0, 0, 255);
        // In a normal map 128 decodes to about 0 and 255 to 1, so this texel is the undisturbed
        // normal (0, 0, 1).
        flatNormal_ = MakeSolid(128, 128, 255, 255);
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        description_ = std::string("OpenGL ") + (version ? version : "?") + " on " + (renderer ? renderer : "?");
        return true;
    }

    // The GL context must still be current. This also runs after a failed Init, when some names
    // are 0; GL ignores 0 in these delete calls.
    ~GlRenderBackend() override {
        for (auto& [id, m] : meshes_) Release(m);
        for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
        for (auto& [key, t] : coverage_) glDeleteTextures(1, &t.id);
        for (auto& [key, s] : surfaces_) glDeleteTextures(1, &s.id);
        glDeleteProgram(ui_);
        glDeleteBuffers(1, &uiVbo_);
        glDeleteBuffers(1, &uiEbo_);
        glDeleteVertexArrays(1, &uiVao_);
        for (auto& p : programs_) glDeleteProgram(p->id);
        glDeleteProgram(sky_);
        glDeleteProgram(depth_);
        glDeleteProgram(edgeFilter_);
        glDeleteTextures(1, &white_);
        glDeleteTextures(1, &black_);
        glDeleteTextures(1, &flatNormal_);
        glDeleteBuffers(1, &batchVbo_);
        glDeleteVertexArrays(1, &batchVao_);
        glDeleteVertexArrays(1, &emptyVao_);
        capture_.Release();
        scene_.Release();
        shadow_.Release();
    }

    void Draw(const RenderFrame& frame) override { DrawFrame(frame, 0); }

    // Draws the frame into an off-screen target of the frame's size and reads the pixels back.
    // Reading into memory waits for the GPU to finish, so this costs far more than Draw. `out` is
    // filled before the last error check and should be used only when the result is true.
    bool Capture(const RenderFrame& frame, Image& out, std::string& error) override {
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
        // Tested before Ensure because a renderbuffer cannot be given storage above this limit;
        // the caller gets both sizes in the message.
        if (frame.width > maxSize || frame.height > maxSize) {
            error = "capture size " + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                    " exceeds the GPU's limit of " + std::to_string(maxSize);
            return false;
        }
        if (!capture_.Ensure(frame.width, frame.height, false, error)) return false;
        DrawFrame(frame, capture_.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, capture_.fbo);
        out = Image(frame.width, frame.height);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<std::uint8_t> rows(out.rgba.size());
        glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // GL reads from the bottom row up; images run from the top down.
        const std::size_t stride = static_cast<std::size_t>(frame.width) * 4;
        // Image row y comes from GL row height - 1 - y: with a height of 4, image row 0 is GL row
        // 3 and image row 3 is GL row 0.
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(&out.rgba[static_cast<std::size_t>(y) * stride],
                        &rows[static_cast<std::size_t>(frame.height - 1 - y) * stride], stride);
        for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255; // the screen is opaque
        const GLenum err = glGetError();
        if (err != GL_NO_ERROR) {
            error = "OpenGL error " + std::to_string(err) + " while capturing";
            return false;
        }
        return true;
    }


    std::string Describe() const override { return description_; }
    const RenderStats& Stats() const override { return stats_; }

private:
    // Adds one draw call and its triangles to the frame's statistics. Shadow casters, the sky and
    // the filter triangle are counted here too, so the totals cover more than the visible meshes.
    void Count(std::size_t indices) {
        ++stats_.drawCalls;
        stats_.triangles += indices / 3;
    }
    GLuint MakeSolid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        GLuint id = 0;
        const std::uint8_t px[4] = {r, g, b, a};
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // GL's default minifying filter reads mipmaps, which this texture does not have. With that
        // default the texture would be incomplete and its colour could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return id;
    }

    // Also resets the record, so its revision is back at "not uploaded yet" and its names are 0.
    static void Release(GpuMesh& m) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
        m = {};
    }

    // Compiles one program of `shader` with the given lit features.
    Program* Build(const Shader& shader, unsigned features, std::string& error) {
        // GLSL wants #version ahead of all other statements, so the defines are added after it and
        // the whole text is put in front of both shader sources.
        std::string defines = "#version 330 core\n";
        if (shader.Lit()) {
            defines += "#define LIT\n";
            // Bit n switches on name n of the table: features 5, binary 101, defines names 0 and
            // 2.
            for (unsigned bit = 0; bit < std::size(gl::kLitFeatureDefines); ++bit)
                if (features & (1u << bit)) defines += std::string("#define ") + gl::kLitFeatureDefines[bit] + "\n";
        }
        auto p = std::make_unique<Program>();
        p->shader = &shader;
        p->features = features;
        p->id = Link(defines + gl::kMeshVertex, defines + (shader.Lit() ? gl::kLitFragment : gl::kUnlitFragment), error);
        if (!p->id) {
            error = "shader \"" + shader.Name() + "\": " + error;
            return nullptr;
        }
        p->Resolve();
        // The vector holds pointers to the programs, so the addresses handed out stay valid while
        // it grows. Only programs that linked are added.
        programs_.push_back(std::move(p));
        return programs_.back().get();
    }

    // The program for `shader` with `features`, built on first use. A variant that will not
    // build is reported once and drawn with the shader's plain program (or Standard's) instead.
    Program& ProgramFor(const Shader& shader, unsigned features) {
        // Matches the shader by address and the features exactly; a program with additional
        // features does not count as a match.
        for (auto& p : programs_)
            if (p->shader == &shader && p->features == features) return *p;
        const std::pair<const Shader*, unsigned> key(&shader, features);
        // Without this list, a variant that fails would be compiled and logged again for each draw
        // that asks for it.
        if (std::find(failed_.begin(), failed_.end(), key) == failed_.end()) {
            std::string error;
            if (Program* built = Build(shader, features, error)) return *built;
            failed_.push_back(key);
            Log::Warning("renderer: " + error);
        }
        // The outer loop makes the shader's own plain program win over Standard's; the last resort
        // is the first program Init built, "Unlit". The result can have another shader or other
        // features than requested, so SetFrameUniforms and BindMaterial read p.shader and
        // p.features instead of the request.
        for (const Shader* fallback : {&shader, &Shader::Standard()})
            for (auto& p : programs_)
                if (p->shader == fallback && p->features == 0) return *p;
        return *programs_.front();
    }

    static const Texture* TextureOf(const Material& m, const char* name) {
        // A missing value, a value of another type, a null texture and an empty image all count as
        // "no map", so that FeaturesOf does not turn on sampling for them.
        const Material::Property* v = m.FindValue(name);
        return v && v->type == ShaderPropertyType::Texture && v->texture && !v->texture->GetImage().Empty() ? v->texture.get()
                                                                                                               : nullptr;
    }

    // Which maps a lit material samples (and whether it takes the shadow); `surface` is set to
    // the packed surface map when the material's maps are drawn through one.
    unsigned FeaturesOf(const Material& m, const Texture* mainTexture, bool shadowed, const SurfaceMap*& surface) {
        surface = nullptr;
        const Shader& shader = m.GetShader();
        // Returning 0 whatever textures are set keeps each unlit shader at a single program.
        if (!shader.Lit()) return 0;
        unsigned f = shadowed ? gl::kShadow : 0u;
        static const Shader* const camouflage = Shader::Find("Camouflage");
        if (&shader == camouflage) f |= gl::kCamo;
        // A texture supplied by the draw counts as well, since BindMaterial puts it in place of
        // the material's _MainTex.
        if (mainTexture || TextureOf(m, "_MainTex")) f |= gl::kBaseMap;
        const Texture* mr = TextureOf(m, "_MetallicRoughnessMap");
        const Texture* occlusion = TextureOf(m, "_OcclusionMap");
        const Texture* normal = TextureOf(m, "_NormalMap");
        // Packing needs both maps, and occlusion must be absent or come from the same texture as
        // metallic-roughness. A separate occlusion texture would be a third source, which the pack
        // cannot take.
        if (mr && normal && (!occlusion || occlusion == mr)) {
            const SurfaceMap& packed = Surface(*normal, *mr, occlusion != nullptr);
            if (packed.usable) {
                // The pointer stays good for this draw: unordered_map does not move elements when
                // others are inserted, and entries are erased only in Evict, at the end of a
                // frame. The packed bits replace the separate map bits below.
                surface = &packed;
                return f | packed.features;
            }
        }
        if (mr) f |= gl::kMetalRoughMap;
        // One texture in both slots sets kPackedOcclusion; two different textures set
        // kOcclusionMap beside kMetalRoughMap.
        if (occlusion && occlusion == mr) f |= gl::kPackedOcclusion;
        else if (occlusion) f |= gl::kOcclusionMap;
        if (normal) f |= gl::kNormalMap;
        return f;
    }

    // The packed surface map of a normal map and a metallic-roughness map (whose red channel is
    // the occlusion when `occlusion`), made on first use and again when either image changes.
    // Not usable when the two cannot be packed; the material then samples them apart.
    SurfaceMap& Surface(const Texture& normal, const Texture& mr, bool occlusion) {
        SurfaceMap& s = surfaces_[SurfaceKey{normal.Id(), mr.Id(), occlusion}];
        // Written before the early return, so that a map in steady use does not look idle to
        // Evict.
        s.lastUsed = frameNumber_;
        if (s.normalRevision == normal.Revision() && s.mrRevision == mr.Revision()) return s;
        s.normalRevision = normal.Revision();
        s.mrRevision = mr.Revision();
        s.usable = false;
        // One GL texture has one set of sampling modes, so maps that differ in filter or wrap
        // cannot share it. Texture::SetFilter and SetWrap raise the revision, which brings the
        // comparison back here after a change.
        if (normal.Filter() != mr.Filter() || normal.Wrap() != mr.Wrap()) return s;
        const gl::SurfacePack pack = gl::PackSurface(normal.GetImage(), mr.GetImage(), occlusion);
        if (!pack.usable) return s;
        s.features = pack.features;
        s.metallic = pack.metallic;
        s.occlusion = pack.occlusion;
        if (!s.id) glGenTextures(1, &s.id);
        // Binds on the active unit. That is unit 0 while draws are prepared, because BindMaterial
        // ends by selecting it, so the shadow map on its own unit is left alone.
        glBindTexture(GL_TEXTURE_2D, s.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pack.image.width, pack.image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pack.image.rgba.data());
        // Either texture would do here, as their filter and wrap were found equal above.
        SetSampling(mr);
        s.usable = true;
        return s;
    }

    // Finds or makes the GPU copy of a mesh. With a matching revision it returns without binding
    // anything, so callers bind g.vao themselves before drawing.
    GpuMesh& Upload(const Mesh& mesh) {
        GpuMesh& g = meshes_[mesh.Id()];
        g.lastUsed = frameNumber_;
        if (g.revision == mesh.Revision()) return g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices().size() * sizeof(Vertex)), mesh.Vertices().data(),
                     GL_STATIC_DRAW);
        // Bound while the vertex array is bound, so the array remembers it and a draw needs to
        // bind only g.vao.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(std::uint32_t)),
                     mesh.Indices().data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        // Attribute 3 has no array here, so mesh draws read the constant colour that DrawMeshes
        // sets.
        glDisableVertexAttribArray(3);
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, tangent)));
        g.revision = mesh.Revision();
        return g;
    }

    // The GPU copy of a texture, as sRGB colour (decoded to linear when sampled) or as plain data.
    GLuint TextureId(const Texture* texture, DefaultTexture fallback, bool srgb = false) {
        // A missing or empty texture becomes a shared 1 x 1 one: black or a flat normal when the
        // property asks for it, otherwise white.
        if (!texture || texture->GetImage().Empty())
            return fallback == DefaultTexture::Black ? black_ : fallback == DefaultTexture::FlatNormal ? flatNormal_ : white_;
        // sRGB decoding is fixed by the internal format, so one texture can need two copies.
        // Texture 5 uses key 10 as plain data and key 11 as sRGB, and keys of different textures
        // do not meet.
        GpuTexture& g = textures_[texture->Id() * 2 + (srgb ? 1 : 0)];
        g.lastUsed = frameNumber_;
        if (g.revision == texture->Revision()) return g.id;
        if (!g.id) glGenTextures(1, &g.id);
        const Image& image = texture->GetImage();
        glBindTexture(GL_TEXTURE_2D, g.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.rgba.data());
        // Has to follow the upload, because mipmaps are computed from the level 0 pixels just
        // given.
        SetSampling(*texture);
        g.revision = texture->Revision();
        return g.id;
    }

    // Mipmaps and sampling of the bound texture, as `texture` asks.
    static void SetSampling(const Texture& texture) {
        const bool point = texture.Filter() == TextureFilter::Point;
        // Point sampling reads level 0 only and needs no smaller levels. The other filter does
        // need them; without them the texture would be incomplete.
        if (!point) glGenerateMipmap(GL_TEXTURE_2D);
        // One mip level per read, filtered within it: blending two levels costs twice as much
        // on software renderers for a difference hard to see.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        const GLint wrap = texture.Wrap() == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }

    // The GPU copy of a coverage image: one red channel read back as white with it as alpha.
    GLuint CoverageId(const CoverageImage& image) {
        GpuTexture& g = coverage_[image.key];
        g.lastUsed = frameNumber_;
        if (g.id && g.revision == image.version) return g.id;
        // Rows here are one byte per pixel. With GL's default alignment of 4, a row of 5 pixels
        // would be read as 8 bytes and the following rows would shift.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Storage is made again only for a new size. Otherwise the pixels are overwritten in
        // place, and the swizzle and sampling set at creation stay in force.
        if (!g.id || g.width != image.width || g.height != image.height) {
            if (!g.id) glGenTextures(1, &g.id);
            glBindTexture(GL_TEXTURE_2D, g.id);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image.width, image.height, 0, GL_RED, GL_UNSIGNED_BYTE, image.pixels);
            // A stored 128 is read as (1, 1, 1, about 0.5), the shape an ordinary white texture
            // with alpha would have, so one UI program can draw both kinds.
            const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            g.width = image.width;
            g.height = image.height;
        } else {
            glBindTexture(GL_TEXTURE_2D, g.id);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RED, GL_UNSIGNED_BYTE, image.pixels);
        }
        g.revision = image.version;
        return g.id;
    }

    // Grows the quad index buffer (0 1 2, 2 3 0 per quad) to at least `quads` quads; the UI vertex array is bound.
    void EnsureQuadIndices(std::uint32_t quads) {
        if (quads <= quadCapacity_) return;
        // At least doubles, so that slowly growing batches do not rebuild the buffer each time.
        // From 0, a request for 10 gives 1024; from 1024, a request for 1500 gives 2048, and one
        // for 5000 gives 5000.
        quadCapacity_ = std::max({quads, quadCapacity_ * 2, 1024u});
        std::vector<std::uint32_t> indices(static_cast<std::size_t>(quadCapacity_) * 6);
        for (std::uint32_t q = 0; q < quadCapacity_; ++q) {
            const std::uint32_t v = q * 4;
            // Quad 1 starts at vertex 4 and gets 4, 5, 6, 6, 7, 4: two triangles that share the
            // edge between its first and third corners.
            const std::uint32_t quad[6] = {v, v + 1, v + 2, v + 2, v + 3, v};
            std::copy(quad, quad + 6, &indices[static_cast<std::size_t>(q) * 6]);
        }
        // Writes to the index buffer remembered by the bound vertex array; with another array
        // bound, that array's indices would be overwritten.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
    }

    // One canvas's quads, `toClip` taking canvas space to clip space; blending and depth are set by the caller.
    void DrawCanvas(const CanvasDraw& canvas, const glm::mat4& toClip) {
        if (canvas.vertices.empty()) return;
        glUseProgram(ui_);
        glUniformMatrix4fv(uiCanvasToClip_, 1, GL_FALSE, glm::value_ptr(toClip));
        glUniform1i(uiTexture_, 0);
        glUniform1i(uiFullSize_, canvas.space == CanvasSpace::World ? 0 : 1);
        // CoverageId and TextureId bind on the active unit, which must be the unit 0 given to
        // uTexture above.
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        // Replaces the whole store for each canvas, so the driver can supply new memory while
        // earlier draws still read the old contents.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(canvas.vertices.size() * sizeof(BatchVertex)),
                     canvas.vertices.data(), GL_STREAM_DRAW);
        for (const CanvasBatch& b : canvas.batches) {
            // Four vertices make a quad and a remainder is ignored, so 10 vertices draw 2 quads. A
            // batch without a full quad, or one that reaches past the vertex list, is skipped. The
            // sum is widened to size_t because a 32-bit one could wrap and pass the test.
            const std::uint32_t quads = b.vertexCount / 4;
            if (quads == 0 || std::size_t(b.firstVertex) + quads * 4 > canvas.vertices.size()) continue;
            if (b.clipped) {
                // Turns the canvas-space clip into pixels of the current target, using the same
                // matrix as the vertices. viewport_ must therefore match what is bound: the
                // possibly smaller scene image during passes, the full frame for overlays. An
                // empty result means nothing would show, and the batch is skipped.
                const PixelRect r = PixelRect::Covering(b.clip, toClip, viewport_.x, viewport_.y);
                if (r.Empty()) continue;
                glEnable(GL_SCISSOR_TEST);
                glScissor(r.x, r.y, r.width, r.height);
            } else {
                // An earlier batch may have left its scissor on, so an unclipped one has to turn
                // it off.
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, b.coverage.pixels ? CoverageId(b.coverage) : TextureId(b.texture, DefaultTexture::White));
            EnsureQuadIndices(quads);
            Count(quads * 6);
            // The shared indices count from vertex 0 and the base vertex shifts them: a batch that
            // starts at vertex 40 takes its first quad from vertices 40 to 43.
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr,
                                     static_cast<GLint>(b.firstVertex));
        }
        // glClear obeys the scissor box too, so leaving it on would limit the next pass's clear to
        // the last clip.
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
    }

    // UI state: straight-alpha blending, both faces, depth tested (in a pass) or not (overlays), never written.
    static void BeginCanvases(bool depthTest) {
        glEnable(GL_BLEND);
        // Colour is mixed by source alpha, while alpha itself has ONE as its source factor so that
        // coverage adds up. Alpha 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75; with the colour
        // factors it would stay at 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        if (depthTest) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
    }

    // Sets the program's material uniforms; `mainTexture` replaces _MainTex when given, and
    // `surface` is the packed map the program samples for the material's own.
    void BindMaterial(const Program& p, const Material& m, const Texture* mainTexture, const SurfaceMap* surface) {
        // ProgramFor may have returned a fallback that lacks this sampler, and the packed map is
        // then left out.
        if (surface && p.surfaceMap >= 0) {
            glActiveTexture(GL_TEXTURE0 + kSurfaceUnit);
            glBindTexture(GL_TEXTURE_2D, surface->id);
            glUniform1i(p.surfaceMap, kSurfaceUnit);
            glUniform2f(p.surfaceConstants, surface->metallic, surface->occlusion);
        }
        // Textures take units from 0 upwards, in the order of the shader's properties. Six fill
        // units 0 to 5; more than that would run into kSurfaceUnit.
        int unit = 0;
        const auto& decls = p.shader->Properties();
        for (std::size_t i = 0; i < decls.size(); ++i) {
            const GLint loc = p.propertyLocations[i];
            // A property the program does not use takes no unit, and its texture is not uploaded
            // on its account.
            if (loc < 0) continue;
            const ShaderProperty& d = decls[i];
            const Material::Property* v = m.FindValue(d.name);
            // A value stored with another type than the shader declares counts as missing, and the
            // declared default is used.
            const bool given = v && v->type == d.type;
            switch (d.type) {
            case ShaderPropertyType::Color: {
                const Color c = given ? v->color : d.defaultColor;
                glUniform4f(loc, c.r, c.g, c.b, c.a);
                break;
            }
            case ShaderPropertyType::Float: glUniform1f(loc, given ? v->number : d.defaultFloat); break;
            case ShaderPropertyType::Vector: {
                const glm::vec4 x = given ? v->vector : d.defaultVector;
                glUniform4f(loc, x.x, x.y, x.z, x.w);
                break;
            }
            case ShaderPropertyType::Texture: {
                const Texture* t = given ? v->texture.get() : nullptr;
                // The draw's own texture wins over the material's, which lets sprites with
                // different textures share one material.
                if (mainTexture && d.name == "_MainTex") t = mainTexture;
                glActiveTexture(GL_TEXTURE0 + unit);
                // Only lit programs ask for decoding to linear; unlit ones receive the colours as
                // stored. TextureId may upload here, so the unit has to be selected first.
                glBindTexture(GL_TEXTURE_2D, TextureId(t, d.defaultTexture, d.srgb && p.shader->Lit()));
                glUniform1i(loc, unit);
                ++unit;
                break;
            }
            }
        }
        glActiveTexture(GL_TEXTURE0);
    }

    // The values every draw of a pass shares, set once per program and pass.
    void SetFrameUniforms(Program& p, const CameraPass& pass, const RenderFrame& frame, const glm::mat4& viewProj) {
        // Comes before the early return because callers go on to set per-draw uniforms, and those
        // go to the program in use.
        glUseProgram(p.id);
        // Uniform values stay with their program, so what was sent for this pass survives a switch
        // to another program and back.
        if (p.passStamp == passStamp_) return;
        p.passStamp = passStamp_;
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        if (!p.shader->Lit()) return;
        glUniform3fv(p.eye, 1, glm::value_ptr(pass.view.Position()));
        // Without a light the direction is just a valid unit vector, and the intensity of 0 makes
        // the light colour black. A light that is present must have a non-zero direction, since
        // normalize divides by its length.
        const glm::vec3 dir = frame.light.present ? glm::normalize(frame.light.direction) : glm::vec3(0, -1, 0);
        const float k = frame.light.present ? frame.light.intensity : 0.0f;
        glUniform3f(p.lightDir, dir.x, dir.y, dir.z);
        const glm::vec3 light = Linear(frame.light.color, k);
        glUniform3fv(p.lightColor, 1, glm::value_ptr(light));
        const float ambient = frame.ambientIntensity;
        const glm::vec3 top = Linear(frame.skyTop, ambient), horizon = Linear(frame.skyHorizon, ambient),
                        bottom = Linear(frame.skyBottom, ambient);
        glUniform3fv(p.skyTop, 1, glm::value_ptr(top));
        glUniform3fv(p.skyHorizon, 1, glm::value_ptr(horizon));
        glUniform3fv(p.skyBottom, 1, glm::value_ptr(bottom));
        // What a face turned up (down) gathers from the half of the sky above (below) it.
        const glm::vec3 up = (top + horizon) * 0.5f, down = (bottom + horizon) * 0.5f;
        glUniform3fv(p.ambientUp, 1, glm::value_ptr(up));
        glUniform3fv(p.ambientDown, 1, glm::value_ptr(down));
        glUniform1f(p.exposure, frame.exposure);
        if (p.features & gl::kShadow) {
            glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(frame.shadow.viewProj));
            glUniform1i(p.shadowMap, kShadowUnit);
            // The width of one shadow texel in texture coordinates, 1/2048 for a map of 2048; a
            // size of 0 counts as 1. The next value is one and a half texels in world units, so
            // 0.02 per texel gives 0.03.
            glUniform1f(p.shadowTexel, 1.0f / static_cast<float>(std::max(frame.shadow.mapSize, 1)));
            glUniform1f(p.shadowNormalOffset, frame.shadow.texelWorldSize * 1.5f);
        }
    }

    void ApplyBlend(const Shader& shader) {
        const BlendMode mode = shader.Blend();
        const bool blend = mode != BlendMode::Opaque;
        if (mode == BlendMode::AlphaBlend) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else if (mode == BlendMode::Additive) {
            // Light added to what is behind, scaled by alpha so that particles fade out.
            glEnable(GL_BLEND);
            // A colour of 0.8 with alpha 0.5 adds 0.4 to what is there, whatever the drawing
            // order. The factors ZERO and ONE leave the target's own alpha as it was.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        } else {
            glDisable(GL_BLEND);
        }
        // Blended shaders (sprites, particles) show both sides and leave depth alone.
        if (blend) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        // This mask also governs glClear, which is why DrawPasses turns it back on before it
        // clears depth.
        glDepthMask(shader.DepthWrite() && !blend ? GL_TRUE : GL_FALSE);
    }

    void DrawMeshes(const std::vector<MeshDraw>& draws, const CameraPass& pass, const RenderFrame& frame,
                    const glm::mat4& viewProj) {
        // Starts empty on each call, so the first draw sets blending, culling and depth writes
        // again. DrawSky and the canvases change that state between calls.
        const Program* current = nullptr;
        for (const MeshDraw& d : draws) {
            const bool shadowed = shadowReady_ && d.receiveShadows;
            const SurfaceMap* surface = nullptr;
            Program& p = ProgramFor(d.material->GetShader(), FeaturesOf(*d.material, d.mainTexture, shadowed, surface));
            if (&p != current) {
                SetFrameUniforms(p, pass, frame, viewProj);
                ApplyBlend(*p.shader);
                current = &p;
            }
            glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(d.model));
            if (p.normalMatrix >= 0) {
                // The inverse transpose keeps normals perpendicular to their surface under uneven
                // scale: a scale of (2, 1, 1) multiplies a normal's x by 0.5. It is computed only
                // for programs that use it.
                const glm::mat3 normal = glm::inverseTranspose(glm::mat3(d.model));
                glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
            }
            glUniform4fv(p.uvRect, 1, glm::value_ptr(d.uvRect));
            // Tints are screen colours; lit programs multiply linear values.
            const Color tint = p.shader->Lit() ? SrgbToLinear(d.tint) : d.tint;
            glUniform4f(p.tint, tint.r, tint.g, tint.b, tint.a);
            BindMaterial(p, *d.material, d.mainTexture, surface);
            GpuMesh& g = Upload(*d.mesh);
            glBindVertexArray(g.vao);
            // Supplies white for the colour attribute, which the mesh vertex arrays leave switched
            // off.
            glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
            const SubMesh& sub = d.mesh->SubMeshes()[d.subMesh];
            Count(sub.indexCount);
            // With an index buffer bound, the last argument is a byte offset: firstIndex 6 becomes
            // 24 with 4-byte indices.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(sub.firstIndex) * sizeof(std::uint32_t)));
        }
        glBindVertexArray(0);
    }

    // One upload of the list's vertices, then one draw per batch.
    void DrawBatches(const BatchList& list, const CameraPass* pass, const RenderFrame& frame, const glm::mat4& viewProj) {
        if (list.vertices.empty()) return;
        // Made on the first call that has vertices and then kept; it serves the batches that bring
        // no material.
        static const Material particles("Particles-Fallback", Shader::Find("Particles"));
        glBindVertexArray(batchVao_);
        glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(BatchVertex)), list.vertices.data(),
                     GL_STREAM_DRAW);
        for (const VertexBatch& b : list.batches) {
            // Skips empty batches and those that reach past the uploaded vertices. The widened sum
            // cannot wrap as a 32-bit one could.
            if (b.vertexCount == 0 || std::size_t(b.firstVertex) + b.vertexCount > list.vertices.size()) continue;
            const Material& m = b.material ? *b.material : particles;
            const SurfaceMap* surface = nullptr;
            // Passing false for the shadow means that batches do not receive it, even under a lit
            // material.
            Program& p = ProgramFor(m.GetShader(), FeaturesOf(m, b.texture, false, surface));
            if (pass) {
                SetFrameUniforms(p, *pass, frame, viewProj);
            } else {
                glUseProgram(p.id);
                // DrawPasses raises passStamp_ before using it, so 0 matches no pass. The next
                // pass to use this program therefore sends its own camera matrix instead of
                // keeping the overlay's.
                p.passStamp = 0; // the overlay's projection is not a pass's
                glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
            }
            ApplyBlend(m.GetShader());
            // ApplyBlend does not touch the depth test, so it is turned off separately; depths
            // left by the scene must not hide the overlay. It is turned on again after the loop.
            if (!pass) glDisable(GL_DEPTH_TEST);
            const glm::mat4 identity(1.0f);
            // Batch vertices are already in the space `viewProj` takes as input, so the model
            // matrix is the identity. The uv rectangle and tint below are neutral for the same
            // reason.
            glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(identity));
            if (p.normalMatrix >= 0) {
                const glm::mat3 n(1.0f);
                glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(n));
            }
            glUniform4f(p.uvRect, 0, 0, 1, 1);
            glUniform4f(p.tint, 1, 1, 1, 1);
            BindMaterial(p, m, b.texture, surface);
            glBindVertexArray(batchVao_);
            Count(b.vertexCount);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
        }
        glBindVertexArray(0);
        glEnable(GL_DEPTH_TEST);
    }

    // The sky at the far plane, behind what the pass has drawn so far.
    void DrawSky(const RenderFrame& frame, const glm::mat4& viewProj) {
        glEnable(GL_DEPTH_TEST);
        // Cleared depth is 1, the same as the far plane where the sky lies. GL_LESS would reject
        // it there, while GL_LEQUAL lets it fill the pixels that nothing nearer has covered.
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE); // the covering triangle runs counter-clockwise
        glDisable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glUseProgram(sky_);
        // Takes clip-space positions back into the world, so `viewProj` must be invertible.
        const glm::mat4 inv = glm::inverse(viewProj);
        glUniformMatrix4fv(skyInvViewProj_, 1, GL_FALSE, glm::value_ptr(inv));
        // Sent as stored, unlike in SetFrameUniforms, which decodes the same colours to linear and
        // scales them by the ambient intensity for lighting.
        glUniform3f(skyTop_, frame.skyTop.r, frame.skyTop.g, frame.skyTop.b);
        glUniform3f(skyHorizon_, frame.skyHorizon.r, frame.skyHorizon.g, frame.skyHorizon.b);
        glUniform3f(skyBottom_, frame.skyBottom.r, frame.skyBottom.g, frame.skyBottom.b);
        glBindVertexArray(emptyVao_);
        Count(3);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
    }

    // Draws the casters into the shadow map unless the map already shows them.
    void PrepareShadow(const RenderFrame& frame) {
        // Cleared first, so that each early return before the map exists leaves draws without a
        // shadow variant.
        shadowReady_ = false;
        if (!frame.shadow.enabled || frame.shadow.casters.empty()) return;
        if (!shadow_.Ensure(frame.shadow.mapSize)) return;
        // Set before the signature test, because a map kept from an earlier frame is just as
        // usable as a new one.
        shadowReady_ = true;
        // The signature has to change with whatever alters the depths, the light's matrix
        // included: SetFrameUniforms sends this frame's matrix even when the map is an older one.
        if (shadow_.valid && shadow_.signature == frame.shadow.signature) return;
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo);
        glViewport(0, 0, shadow_.size, shadow_.size);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // glClear writes depth only while the mask is on, so this has to come before it.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Both faces cast (thin parts and open meshes too); the slope-scaled offset keeps lit
        // faces from shadowing themselves.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(depth_);
        glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(frame.shadow.viewProj));
        for (const MeshDraw& d : frame.shadow.casters) {
            glUniformMatrix4fv(depthModel_, 1, GL_FALSE, glm::value_ptr(d.model));
            GpuMesh& g = Upload(*d.mesh);
            glBindVertexArray(g.vao);
            const SubMesh& sub = d.mesh->SubMeshes()[d.subMesh];
            Count(sub.indexCount);
            // Casters are counted in the general totals by Count and once more here; the shadow
            // figures are a part of the totals, not an addition to them.
            ++stats_.shadowDrawCalls;
            stats_.shadowTriangles += sub.indexCount / 3;
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(sub.firstIndex) * sizeof(std::uint32_t)));
        }
        glBindVertexArray(0);
        // The offset is meant for the shadow map alone; left on, it would shift the depths of the
        // scene's filled triangles.
        glDisable(GL_POLYGON_OFFSET_FILL);
        shadow_.signature = frame.shadow.signature;
        shadow_.valid = true;
    }

    void DrawPasses(const RenderFrame& frame) {
        for (const CameraPass& pass : frame.passes) {
            // A new number makes each program's stored frame values out of date, so
            // SetFrameUniforms sends this camera's matrix and lighting again.
            ++passStamp_;
            const glm::mat4 viewProj = pass.view.ProjectionMatrix() * pass.view.ViewMatrix();
            // Blended draws and the sky switch depth writes off, and glClear would then leave the
            // old depths in place.
            glDepthMask(GL_TRUE);
            switch (pass.clear) {
            // Colour is not cleared, because DrawSky fills the pixels that the opaque meshes leave
            // free.
            case CameraClearFlags::Skybox: glClear(GL_DEPTH_BUFFER_BIT); break;
            case CameraClearFlags::SolidColor:
                glClearColor(pass.background.r, pass.background.g, pass.background.b, pass.background.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
            case CameraClearFlags::Nothing: break;
            }
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            // Opaque meshes come first so that the sky fills only what they leave. Blended meshes
            // write no depth, so a sky drawn after them would cover them; they have to follow it.
            DrawMeshes(pass.opaque, pass, frame, viewProj);
            if (pass.clear == CameraClearFlags::Skybox) DrawSky(frame, viewProj);
            DrawMeshes(pass.transparent, pass, frame, viewProj);
            DrawBatches(pass.batches, &pass, frame, viewProj);
            if (!pass.canvases.empty()) {
                // Tested against the depths of this pass, so meshes in front hide the canvas. The
                // indices refer to frame.canvases, and one beyond its end is skipped.
                BeginCanvases(true);
                for (std::uint32_t i : pass.canvases)
                    if (i < frame.canvases.size()) DrawCanvas(frame.canvases[i], viewProj * frame.canvases[i].toWorld);
            }
            glDepthMask(GL_TRUE);
        }
    }

    // Draws the frame into framebuffer `target` (0: the window). With anti-aliasing, or with the
    // scene scaled down, the passes go to an off-screen image first (frame.sceneScale of the
    // frame's size) and the edge filter draws it over the whole target, scaling it up; overlays
    // come last, unfiltered and at full size, so that text stays crisp.
    void DrawFrame(const RenderFrame& frame, GLuint target) {
        ++frameNumber_;
        stats_ = {};
        // Done before the target is bound, because it binds its own framebuffer and changes the
        // viewport.
        PrepareShadow(frame);
        if (shadowReady_) {
            // Bound once for the whole frame. Other textures go to lower units, and selecting unit
            // 0 again keeps later uploads from replacing the shadow map.
            glActiveTexture(GL_TEXTURE0 + kShadowUnit);
            glBindTexture(GL_TEXTURE_2D, shadow_.texture);
            glActiveTexture(GL_TEXTURE0);
        }
        const float scale = std::clamp(frame.sceneScale, 0.5f, 1.0f);
        // The scale is held between 0.5 and 1, so 0.3 acts as 0.5. A frame of 1920 x 1080 at 0.75
        // gives a scene image of 1440 x 810; neither side falls below 1.
        const int sceneWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(frame.width) * scale)));
        const int sceneHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(frame.height) * scale)));
        const bool scaled = sceneWidth != frame.width || sceneHeight != frame.height;
        const bool edges = frame.antiAliasing != AntiAliasing::Off;
        std::string error;
        // The target is made again only when its size changes (a new scale or window size).
        bool filter = (edges || scaled) && scene_.Ensure(sceneWidth, sceneHeight, true, error);
        // If the scene image cannot be made, `filter` is false and the passes are drawn straight
        // into the target at full size, without the edge filter.
        viewport_ = filter ? glm::ivec2(scene_.width, scene_.height) : glm::ivec2(frame.width, frame.height);
        glBindFramebuffer(GL_FRAMEBUFFER, filter ? scene_.fbo : target);
        glViewport(0, 0, viewport_.x, viewport_.y);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW); // the engine's fronts are clockwise (engine/render/Mesh.h)
        glCullFace(GL_BACK);
        glDepthMask(GL_TRUE);
        // No pass means no clear, so the target is blackened here; otherwise the overlays would be
        // drawn over leftover contents.
        if (frame.passes.empty()) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        DrawPasses(frame);
        // The overlays are drawn at full size, and DrawCanvas works out its clip rectangles from
        // this value.
        viewport_ = glm::ivec2(frame.width, frame.height);
        if (filter) {
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glViewport(0, 0, frame.width, frame.height);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glUseProgram(edgeFilter_);
            // Scene pixels per target pixel in each direction: 1440 / 1920 = 0.75 in the example
            // above, and 1 without scaling.
            glUniform2f(edgeStep_, static_cast<float>(scene_.width) / static_cast<float>(frame.width),
                        static_cast<float>(scene_.height) / static_cast<float>(frame.height));
            // With anti-aliasing off, the step still runs for a scaled scene and is told so by a
            // 0.
            glUniform1f(edgeOn_, edges ? 1.0f : 0.0f);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, scene_.color);
            glBindVertexArray(emptyVao_);
            Count(3);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindVertexArray(0);
        }
        // One unit is one pixel, with the origin at the bottom left and y upwards.
        const glm::mat4 screen = glm::ortho(0.0f, static_cast<float>(frame.width), 0.0f, static_cast<float>(frame.height), -1.0f, 1.0f);
        if (!frame.overlay.Empty()) DrawBatches(frame.overlay, nullptr, frame, screen);
        // Overlay canvases go over everything, at whatever depth their elements sit (z is dropped).
        glm::mat4 flat = screen;
        // `screen` keeps only depths from -1 to 1, so an element at z = 50 would be clipped away.
        // With this factor at 0, z no longer affects the result.
        flat[2][2] = 0.0f;
        bool begun = false;
        for (const CanvasDraw& canvas : frame.canvases) {
            if (canvas.space != CanvasSpace::Overlay || canvas.vertices.empty()) continue;
            // Set once, before the first overlay canvas that has vertices; DrawCanvas leaves this
            // state as it is.
            if (!begun) BeginCanvases(false), begun = true;
            DrawCanvas(canvas, flat * canvas.toWorld);
        }
        // Puts the shared state back, so that code that runs after the frame finds depth testing
        // and writing on and blending off.
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        Evict();
    }

    // Looks through the caches on every 120th frame and drops entries unused for more than 600. An
    // entry last used in frame 100 survives the check at 600, where its age is 500, and goes at
    // 720, where it is 620. A released mesh or texture that is drawn again is simply uploaded
    // again.
    void Evict() {
        if (frameNumber_ % 120 != 0) return;
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            if (frameNumber_ - it->second.lastUsed > kEvictAfterFrames) {
                Release(it->second);
                it = meshes_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = surfaces_.begin(); it != surfaces_.end();) {
            if (frameNumber_ - it->second.lastUsed > kEvictAfterFrames) {
                // Pairs that could not be packed have id 0, which GL ignores; erasing them also
                // discards the remembered result.
                glDeleteTextures(1, &it->second.id);
                it = surfaces_.erase(it);
            } else {
                ++it;
            }
        }
        // Both maps hold GpuTexture entries under 64-bit keys, so one loop serves them.
        for (auto* list : {&textures_, &coverage_}) {
            for (auto it = list->begin(); it != list->end();) {
                if (frameNumber_ - it->second.lastUsed > kEvictAfterFrames) {
                    glDeleteTextures(1, &it->second.id);
                    it = list->erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    // The order matters at the front: the first entry is the last resort of ProgramFor.
    std::vector<std::unique_ptr<Program>> programs_;
    std::vector<std::pair<const Shader*, unsigned>> failed_; // variants that would not build
    GLuint sky_ = 0;
    GLint skyInvViewProj_ = -1, skyTop_ = -1, skyHorizon_ = -1, skyBottom_ = -1;
    GLuint depth_ = 0;
    GLint depthModel_ = -1, depthViewProj_ = -1;
    GLuint edgeFilter_ = 0;
    GLint edgeStep_ = -1, edgeOn_ = -1;
    glm::ivec2 viewport_{1, 1}; // the size of what is being drawn into (the scene image or the target)
    GLuint ui_ = 0, uiVao_ = 0, uiVbo_ = 0, uiEbo_ = 0;
    GLint uiCanvasToClip_ = -1, uiTexture_ = -1, uiFullSize_ = -1;
    // Quads the UI index buffer has room for; EnsureQuadIndices only ever raises it.
    std::uint32_t quadCapacity_ = 0;
    GLuint emptyVao_ = 0, batchVao_ = 0, batchVbo_ = 0;
    GLuint white_ = 0, black_ = 0, flatNormal_ = 0;
    Target capture_; // what Capture draws into and reads back
    Target scene_;   // the passes before the edge filter
    ShadowMap shadow_;
    // Whether this frame has a usable shadow map; PrepareShadow sets it, and DrawMeshes reads it
    // when choosing variants.
    bool shadowReady_ = false;
    // Not reset between frames, so a stamp kept in a program cannot match a later pass by
    // accident.
    std::uint64_t passStamp_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_; // by texture id * 2 + sRGB
    std::unordered_map<std::uint64_t, GpuTexture> coverage_; // by CoverageImage::key
    std::unordered_map<SurfaceKey, SurfaceMap, SurfaceKeyHash> surfaces_;
    std::uint64_t frameNumber_ = 0;
    RenderStats stats_;
    std::string description_;
};

} // namespace

// Needs a current GL context. When Init fails it returns null with the reason in `error`, and the
// half-built backend is destroyed on the way out.
std::unique_ptr<RenderBackend> CreateGlRenderBackend(std::string& error) {
    auto backend = std::make_unique<GlRenderBackend>();
    if (!backend->Init(error)) return nullptr;
    return backend;
}

} // namespace engine
