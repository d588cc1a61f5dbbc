// Camera: a component that looks along its object's +Z and draws the layers in its mask.
//
// Main camera: Camera::Main() is the first enabled camera, in the order cameras became
// enabled, whose `_isMain` flag is set and that belongs to the current world. The flag is
// designer data (scenes mark their view camera), so renaming an object never changes which
// camera the game talks to. There is no fallback: with no flagged camera Main() is nullptr.
//
// Drawing: every enabled camera draws, in ascending `_depth` (ties in enable order), with its
// clear mode, then the renderers whose object layer is in `_cullingMask`.
//
// Conversions use the current Screen size (pixels, origin bottom-left) and the camera's pose
// at the moment of the call; see CameraView for the meaning of depth.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/CameraView.h"

namespace engine {

enum class CameraClearFlags {
    Skybox,     // the sky gradient (RenderSettings), then depth
    SolidColor, // `_backgroundColor`, then depth
    Depth,      // depth only: draws over the cameras before it
    Nothing,    // keeps colour and depth
};

template <typename T>
class FieldSet;

class Camera : public Component {
public:
    static void DeclareFields(FieldSet<Camera>& f);
    // The current world's main camera (see above), or nullptr.
    static Camera* Main();
    // Enabled cameras of every world, in the order they became enabled.
    static const std::vector<Camera*>& AllCameras() { return enabled_; }
    // Enabled cameras of `world` sorted for drawing (ascending depth, stable).
    static std::vector<Camera*> DrawOrder(const World& world);
    // The same into `out` (emptied first), reusing its storage.
    static void DrawOrder(const World& world, std::vector<Camera*>& out);

    ~Camera() override;

    bool IsMain() const { return _isMain; }
    void SetIsMain(bool isMain) { _isMain = isMain; }

    float FieldOfView() const { return _fieldOfView; }
    // Clamped to [0.01, 179] degrees; a non-finite value is ignored.
    void SetFieldOfView(float degrees);
    bool Orthographic() const { return _orthographic; }
    void SetOrthographic(bool orthographic) { _orthographic = orthographic; }
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size) { _orthographicSize = size; }
    float NearClipPlane() const { return _nearClip; }
    void SetNearClipPlane(float distance) { _nearClip = distance; }
    float FarClipPlane() const { return _farClip; }
    void SetFarClipPlane(float distance) { _farClip = distance; }

    float Depth() const { return _depth; }
    void SetDepth(float depth) { _depth = depth; }
    std::uint32_t CullingMask() const { return _cullingMask; }
    void SetCullingMask(std::uint32_t mask) { _cullingMask = mask; }
    bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && (_cullingMask >> layer) & 1u; }
    CameraClearFlags ClearFlags() const { return _clearFlags; }
    void SetClearFlags(CameraClearFlags flags) { _clearFlags = flags; }
    const Color& BackgroundColor() const { return _backgroundColor; }
    void SetBackgroundColor(const Color& color) { _backgroundColor = color; }

    CameraLens Lens() const;
    // Width over height of the screen.
    float Aspect() const;
    int PixelWidth() const;
    int PixelHeight() const;

    // The camera's maths now, over the whole screen or over a target of the given size.
    CameraView View() const;
    CameraView View(int targetWidth, int targetHeight) const;

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const { return View().WorldToScreenPoint(world); }
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const { return View().WorldToViewportPoint(world); }
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const { return View().ScreenToWorldPoint(screen); }
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const { return View().ViewportToWorldPoint(viewport); }
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const { return View().ScreenToViewportPoint(screen); }
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const { return View().ViewportToScreenPoint(viewport); }
    Ray ScreenPointToRay(const glm::vec3& screen) const { return View().ScreenPointToRay(screen); }
    Ray ViewportPointToRay(const glm::vec3& viewport) const { return View().ViewportPointToRay(viewport); }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Unlist();

    inline static std::vector<Camera*> enabled_;

    bool _isMain = false;                 // this is the scene's main camera
    float _fieldOfView = 60.0f;           // vertical, degrees
    bool _orthographic = false;
    float _orthographicSize = 5.0f;       // half height in world units
    float _nearClip = 0.3f;
    float _farClip = 1000.0f;
    float _depth = 0.0f;                  // draw order: lower first
    std::uint32_t _cullingMask = ~0u;     // bit n: draws layer n
    CameraClearFlags _clearFlags = CameraClearFlags::Skybox;
    Color _backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
};

} // namespace engine
