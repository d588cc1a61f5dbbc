#include "engine/render/gl/GlRenderBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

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

// Attribute layout of BatchVertex (position 0, uv 2, colour 3) on the bound vertex array and buffer.
void BindBatchVertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, color)));
}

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

// One GPU program per built-in shader, with the uniform locations of the shader's properties.
struct Program {
    GLuint id = 0;
    const Shader* shader = nullptr;
    std::vector<GLint> propertyLocations; // aligned with shader->Properties()
    GLint model = -1, viewProj = -1, normalMatrix = -1, uvRect = -1, tint = -1;
    GLint eye = -1, lightDir = -1, lightColor = -1, ambient = -1;

    void Resolve() {
        model = glGetUniformLocation(id, "uModel");
        viewProj = glGetUniformLocation(id, "uViewProj");
        normalMatrix = glGetUniformLocation(id, "uNormalMatrix");
        uvRect = glGetUniformLocation(id, "uUvRect");
        tint = glGetUniformLocation(id, "uTint");
        eye = glGetUniformLocation(id, "uEye");
        lightDir = glGetUniformLocation(id, "uLightDir");
        lightColor = glGetUniformLocation(id, "uLightColor");
        ambient = glGetUniformLocation(id, "uAmbient");
        propertyLocations.clear();
        for (const auto& p : shader->Properties()) propertyLocations.push_back(glGetUniformLocation(id, p.name.c_str()));
    }
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::uint64_t revision = ~0ull;
    std::uint64_t lastUsed = 0;
};

struct GpuTexture {
    GLuint id = 0;
    std::uint64_t revision = ~0ull;
    std::uint64_t lastUsed = 0;
    int width = 0, height = 0; // coverage images: the size the copy was made at
};

class GlRenderBackend final : public RenderBackend {
public:
    bool Init(std::string& error) {
        if (epoxy_gl_version() < 33) {
            error = "OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                    std::to_string(epoxy_gl_version() % 10);
            return false;
        }
        const std::string litHeader = "#version 330 core\n";
        struct Def {
            const char* shader;
            std::string fragment;
        } defs[] = {
            {"Standard", litHeader + gl::kLitFragment},
            {"Camouflage", litHeader + "#define CAMO\n" + gl::kLitFragment},
            {"Unlit", gl::kUnlitFragment},
            {"Sprite", gl::kUnlitFragment},
            {"Particles", gl::kUnlitFragment},
        };
        for (const auto& d : defs) {
            Program p;
            p.shader = Shader::Find(d.shader);
            p.id = Link(gl::kMeshVertex, d.fragment, error);
            if (!p.id) {
                error = std::string("shader \"") + d.shader + "\": " + error;
                return false;
            }
            p.Resolve();
            programs_.push_back(p);
        }
        sky_ = Link(gl::kSkyVertex, gl::kSkyFragment, error);
        if (!sky_) {
            error = "sky: " + error;
            return false;
        }
        ui_ = Link(gl::kUiVertex, gl::kUiFragment, error);
        if (!ui_) {
            error = "UI: " + error;
            return false;
        }
        uiCanvasToClip_ = glGetUniformLocation(ui_, "uCanvasToClip");
        uiTexture_ = glGetUniformLocation(ui_, "uTexture");
        uiFullSize_ = glGetUniformLocation(ui_, "uFullSize");
        glGenVertexArrays(1, &emptyVao_);
        glGenVertexArrays(1, &batchVao_);
        glGenBuffers(1, &batchVbo_);
        glBindVertexArray(batchVao_);
        glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
        BindBatchVertexLayout();
        glVertexAttrib3f(1, 0.0f, 0.0f, -1.0f);
        // UI quads: the same vertices, drawn through an index buffer of two triangles per quad.
        glGenVertexArrays(1, &uiVao_);
        glGenBuffers(1, &uiVbo_);
        glGenBuffers(1, &uiEbo_);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        BindBatchVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo_);
        glBindVertexArray(0);
        white_ = MakeSolid(255, 255, 255, 255);
        black_ = MakeSolid(0, 0, 0, 255);
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        description_ = std::string("OpenGL ") + (version ? version : "?") + " on " + (renderer ? renderer : "?");
        return true;
    }

    ~GlRenderBackend() override {
        for (auto& [id, m] : meshes_) Release(m);
        for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
        for (auto& [key, t] : coverage_) glDeleteTextures(1, &t.id);
        glDeleteProgram(ui_);
        glDeleteBuffers(1, &uiVbo_);
        glDeleteBuffers(1, &uiEbo_);
        glDeleteVertexArrays(1, &uiVao_);
        for (auto& p : programs_) glDeleteProgram(p.id);
        glDeleteProgram(sky_);
        glDeleteTextures(1, &white_);
        glDeleteTextures(1, &black_);
        glDeleteBuffers(1, &batchVbo_);
        glDeleteVertexArrays(1, &batchVao_);
        glDeleteVertexArrays(1, &emptyVao_);
        ReleaseTarget();
    }

    void Draw(const RenderFrame& frame) override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DrawFrame(frame);
    }

    bool Capture(const RenderFrame& frame, Image& out, std::string& error) override {
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
        if (frame.width > maxSize || frame.height > maxSize) {
            error = "capture size " + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                    " exceeds the GPU's limit of " + std::to_string(maxSize);
            return false;
        }
        if (!EnsureTarget(frame.width, frame.height, error)) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        DrawFrame(frame);
        out = Image(frame.width, frame.height);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<std::uint8_t> rows(out.rgba.size());
        glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // GL reads from the bottom row up; images run from the top down.
        const std::size_t stride = static_cast<std::size_t>(frame.width) * 4;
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

private:
    GLuint MakeSolid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        GLuint id = 0;
        const std::uint8_t px[4] = {r, g, b, a};
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return id;
    }

    static void Release(GpuMesh& m) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
        m = {};
    }

    bool EnsureTarget(int w, int h, std::string& error) {
        if (fbo_ && targetW_ == w && targetH_ == h) return true;
        ReleaseTarget();
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colorRb_);
        glGenRenderbuffers(1, &depthRb_);
        glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            error = "off-screen target " + std::to_string(w) + " x " + std::to_string(h) + " is incomplete (" +
                    std::to_string(status) + ")";
            ReleaseTarget();
            return false;
        }
        targetW_ = w;
        targetH_ = h;
        return true;
    }

    void ReleaseTarget() {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
        if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
        fbo_ = colorRb_ = depthRb_ = 0;
        targetW_ = targetH_ = 0;
    }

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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(std::uint32_t)),
                     mesh.Indices().data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glDisableVertexAttribArray(3);
        g.revision = mesh.Revision();
        return g;
    }

    GLuint TextureId(const Texture* texture, DefaultTexture fallback) {
        if (!texture || texture->GetImage().Empty()) return fallback == DefaultTexture::Black ? black_ : white_;
        GpuTexture& g = textures_[texture->Id()];
        g.lastUsed = frameNumber_;
        if (g.revision == texture->Revision()) return g.id;
        if (!g.id) glGenTextures(1, &g.id);
        const Image& image = texture->GetImage();
        glBindTexture(GL_TEXTURE_2D, g.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        const bool point = texture->Filter() == TextureFilter::Point;
        if (!point) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        const GLint wrap = texture->Wrap() == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        g.revision = texture->Revision();
        return g.id;
    }

    // The GPU copy of a coverage image: one red channel read back as white with it as alpha.
    GLuint CoverageId(const CoverageImage& image) {
        GpuTexture& g = coverage_[image.key];
        g.lastUsed = frameNumber_;
        if (g.id && g.revision == image.version) return g.id;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (!g.id || g.width != image.width || g.height != image.height) {
            if (!g.id) glGenTextures(1, &g.id);
            glBindTexture(GL_TEXTURE_2D, g.id);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image.width, image.height, 0, GL_RED, GL_UNSIGNED_BYTE, image.pixels);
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
        quadCapacity_ = std::max({quads, quadCapacity_ * 2, 1024u});
        std::vector<std::uint32_t> indices(static_cast<std::size_t>(quadCapacity_) * 6);
        for (std::uint32_t q = 0; q < quadCapacity_; ++q) {
            const std::uint32_t v = q * 4;
            const std::uint32_t quad[6] = {v, v + 1, v + 2, v + 2, v + 3, v};
            std::copy(quad, quad + 6, &indices[static_cast<std::size_t>(q) * 6]);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
    }

    // One canvas's quads, `toClip` taking canvas space to clip space; blending and depth are set by the caller.
    void DrawCanvas(const CanvasDraw& canvas, const glm::mat4& toClip, const RenderFrame& frame) {
        if (canvas.vertices.empty()) return;
        glUseProgram(ui_);
        glUniformMatrix4fv(uiCanvasToClip_, 1, GL_FALSE, glm::value_ptr(toClip));
        glUniform1i(uiTexture_, 0);
        glUniform1i(uiFullSize_, canvas.space == CanvasSpace::World ? 0 : 1);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(canvas.vertices.size() * sizeof(BatchVertex)),
                     canvas.vertices.data(), GL_STREAM_DRAW);
        for (const CanvasBatch& b : canvas.batches) {
            const std::uint32_t quads = b.vertexCount / 4;
            if (quads == 0 || std::size_t(b.firstVertex) + quads * 4 > canvas.vertices.size()) continue;
            if (b.clipped) {
                const PixelRect r = PixelRect::Covering(b.clip, toClip, frame.width, frame.height);
                if (r.Empty()) continue;
                glEnable(GL_SCISSOR_TEST);
                glScissor(r.x, r.y, r.width, r.height);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, b.coverage.pixels ? CoverageId(b.coverage) : TextureId(b.texture, DefaultTexture::White));
            EnsureQuadIndices(quads);
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr,
                                     static_cast<GLint>(b.firstVertex));
        }
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
    }

    // UI state: straight-alpha blending, both faces, depth tested (in a pass) or not (overlays), never written.
    static void BeginCanvases(bool depthTest) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        if (depthTest) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
    }

    const Program& ProgramFor(const Shader& shader) const {
        for (const auto& p : programs_)
            if (p.shader == &shader) return p;
        return programs_.front();
    }

    // Sets the program's material uniforms; `mainTexture` replaces _MainTex when given.
    void BindMaterial(const Program& p, const Material& m, const Texture* mainTexture) {
        int unit = 0;
        const auto& decls = p.shader->Properties();
        for (std::size_t i = 0; i < decls.size(); ++i) {
            const GLint loc = p.propertyLocations[i];
            if (loc < 0) continue;
            const ShaderProperty& d = decls[i];
            const Material::Property* v = m.FindValue(d.name);
            switch (d.type) {
            case ShaderPropertyType::Color: {
                const Color c = v && v->type == d.type ? v->color : d.defaultColor;
                glUniform4f(loc, c.r, c.g, c.b, c.a);
                break;
            }
            case ShaderPropertyType::Float:
                glUniform1f(loc, v && v->type == d.type ? v->number : d.defaultFloat);
                break;
            case ShaderPropertyType::Texture: {
                const Texture* t = v && v->type == d.type ? v->texture.get() : nullptr;
                if (mainTexture && d.name == "_MainTex") t = mainTexture;
                glActiveTexture(GL_TEXTURE0 + unit);
                glBindTexture(GL_TEXTURE_2D, TextureId(t, d.defaultTexture));
                glUniform1i(loc, unit);
                ++unit;
                break;
            }
            }
        }
        glActiveTexture(GL_TEXTURE0);
    }

    void SetFrameUniforms(const Program& p, const CameraPass& pass, const RenderFrame& frame, const glm::mat4& viewProj) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        if (p.eye >= 0) glUniform3fv(p.eye, 1, glm::value_ptr(pass.view.Position()));
        if (p.lightDir >= 0) {
            const glm::vec3 dir = frame.light.present ? glm::normalize(frame.light.direction) : glm::vec3(0, -1, 0);
            const float k = frame.light.present ? frame.light.intensity : 0.0f;
            glUniform3f(p.lightDir, dir.x, dir.y, dir.z);
            glUniform3f(p.lightColor, frame.light.color.r * k, frame.light.color.g * k, frame.light.color.b * k);
            glUniform3f(p.ambient, frame.ambient.r, frame.ambient.g, frame.ambient.b);
        }
    }

    void ApplyBlend(const Shader& shader) {
        const bool blend = shader.Blend() == BlendMode::AlphaBlend;
        if (blend) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        // Blended shaders (sprites, particles) show both sides and leave depth alone.
        if (blend) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        glDepthMask(shader.DepthWrite() && !blend ? GL_TRUE : GL_FALSE);
    }

    void DrawMeshes(const std::vector<MeshDraw>& draws, const CameraPass& pass, const RenderFrame& frame,
                    const glm::mat4& viewProj) {
        const Program* current = nullptr;
        for (const MeshDraw& d : draws) {
            const Program& p = ProgramFor(d.material->GetShader());
            if (&p != current) {
                SetFrameUniforms(p, pass, frame, viewProj);
                ApplyBlend(*p.shader);
                current = &p;
            }
            glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(d.model));
            if (p.normalMatrix >= 0) {
                const glm::mat3 normal = glm::inverseTranspose(glm::mat3(d.model));
                glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
            }
            glUniform4fv(p.uvRect, 1, glm::value_ptr(d.uvRect));
            glUniform4f(p.tint, d.tint.r, d.tint.g, d.tint.b, d.tint.a);
            BindMaterial(p, *d.material, d.mainTexture);
            GpuMesh& g = Upload(*d.mesh);
            glBindVertexArray(g.vao);
            glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
            const SubMesh& sub = d.mesh->SubMeshes()[d.subMesh];
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(sub.firstIndex) * sizeof(std::uint32_t)));
        }
        glBindVertexArray(0);
    }

    void DrawBatches(const std::vector<VertexBatch>& batches, const CameraPass* pass, const RenderFrame& frame,
                     const glm::mat4& viewProj) {
        static const Material particles("Particles-Fallback", Shader::Find("Particles"));
        for (const VertexBatch& b : batches) {
            if (b.vertices.empty()) continue;
            const Material& m = b.material ? *b.material : particles;
            const Program& p = ProgramFor(m.GetShader());
            if (pass) SetFrameUniforms(p, *pass, frame, viewProj);
            else {
                glUseProgram(p.id);
                glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
            }
            ApplyBlend(m.GetShader());
            if (!pass) glDisable(GL_DEPTH_TEST);
            const glm::mat4 identity(1.0f);
            glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(identity));
            if (p.normalMatrix >= 0) {
                const glm::mat3 n(1.0f);
                glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(n));
            }
            glUniform4f(p.uvRect, 0, 0, 1, 1);
            glUniform4f(p.tint, 1, 1, 1, 1);
            BindMaterial(p, m, b.texture);
            glBindVertexArray(batchVao_);
            glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(BatchVertex)), b.vertices.data(),
                         GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.vertices.size()));
        }
        glBindVertexArray(0);
        glEnable(GL_DEPTH_TEST);
    }

    void DrawSky(const RenderFrame& frame, const glm::mat4& viewProj) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE); // the covering triangle runs counter-clockwise
        glDisable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glUseProgram(sky_);
        const glm::mat4 inv = glm::inverse(viewProj);
        glUniformMatrix4fv(glGetUniformLocation(sky_, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
        glUniform3f(glGetUniformLocation(sky_, "uTop"), frame.skyTop.r, frame.skyTop.g, frame.skyTop.b);
        glUniform3f(glGetUniformLocation(sky_, "uHorizon"), frame.skyHorizon.r, frame.skyHorizon.g, frame.skyHorizon.b);
        glUniform3f(glGetUniformLocation(sky_, "uBottom"), frame.skyBottom.r, frame.skyBottom.g, frame.skyBottom.b);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glEnable(GL_DEPTH_TEST);
    }

    void DrawFrame(const RenderFrame& frame) {
        ++frameNumber_;
        glViewport(0, 0, frame.width, frame.height);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW); // the engine's fronts are clockwise (engine/render/Mesh.h)
        glCullFace(GL_BACK);
        glDepthMask(GL_TRUE);
        if (frame.passes.empty()) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        for (const CameraPass& pass : frame.passes) {
            const glm::mat4 viewProj = pass.view.ProjectionMatrix() * pass.view.ViewMatrix();
            glDepthMask(GL_TRUE);
            switch (pass.clear) {
            case CameraClearFlags::Skybox:
                glClear(GL_DEPTH_BUFFER_BIT);
                DrawSky(frame, viewProj);
                break;
            case CameraClearFlags::SolidColor:
                glClearColor(pass.background.r, pass.background.g, pass.background.b, pass.background.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
            case CameraClearFlags::Nothing: break;
            }
            DrawMeshes(pass.opaque, pass, frame, viewProj);
            DrawMeshes(pass.transparent, pass, frame, viewProj);
            DrawBatches(pass.batches, &pass, frame, viewProj);
            if (!pass.canvases.empty()) {
                BeginCanvases(true);
                for (std::uint32_t i : pass.canvases)
                    if (i < frame.canvases.size()) DrawCanvas(frame.canvases[i], viewProj * frame.canvases[i].toWorld, frame);
            }
            glDepthMask(GL_TRUE);
        }
        const glm::mat4 screen = glm::ortho(0.0f, static_cast<float>(frame.width), 0.0f, static_cast<float>(frame.height), -1.0f, 1.0f);
        if (!frame.overlay.empty()) DrawBatches(frame.overlay, nullptr, frame, screen);
        // Overlay canvases go over everything, at whatever depth their elements sit (z is dropped).
        glm::mat4 flat = screen;
        flat[2][2] = 0.0f;
        bool begun = false;
        for (const CanvasDraw& canvas : frame.canvases) {
            if (canvas.space != CanvasSpace::Overlay || canvas.vertices.empty()) continue;
            if (!begun) BeginCanvases(false), begun = true;
            DrawCanvas(canvas, flat * canvas.toWorld, frame);
        }
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        Evict();
    }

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

    std::vector<Program> programs_;
    GLuint sky_ = 0;
    GLuint ui_ = 0, uiVao_ = 0, uiVbo_ = 0, uiEbo_ = 0;
    GLint uiCanvasToClip_ = -1, uiTexture_ = -1, uiFullSize_ = -1;
    std::uint32_t quadCapacity_ = 0;
    GLuint emptyVao_ = 0, batchVao_ = 0, batchVbo_ = 0;
    GLuint white_ = 0, black_ = 0;
    GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    int targetW_ = 0, targetH_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::unordered_map<std::uint64_t, GpuTexture> coverage_; // by CoverageImage::key
    std::uint64_t frameNumber_ = 0;
    std::string description_;
};

} // namespace

std::unique_ptr<RenderBackend> CreateGlRenderBackend(std::string& error) {
    auto backend = std::make_unique<GlRenderBackend>();
    if (!backend->Init(error)) return nullptr;
    return backend;
}

} // namespace engine
