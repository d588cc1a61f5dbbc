// ResourceManagerBuild: loads the named art assets a restored build refers to (materials,
// textures, sprites). Names come from stored saves, so they are only ever looked up in the
// built-in resource registries by name; a name that could reach outside them (a path, "..")
// finds nothing. The instance is made on first use on an unnamed object kept across scene
// loads; a copy placed in a scene becomes the instance instead, and a second one destroys
// its object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"

#include <memory>
#include <string>

namespace engine {
class Material;
class Texture;
class Sprite;
} // namespace engine

class ResourceManagerBuild : public engine::Component {
public:
    static ResourceManagerBuild& instance();

    // True for a plain resource name (what every legitimate stored name is).
    static bool IsResourceName(const std::string& name);

    // The named asset from the built-in resources; nothing for an unknown or unsafe name.
    static std::shared_ptr<engine::Material> GetMaterial(const std::string& materialName);
    static std::shared_ptr<engine::Texture> GetTexture(const std::string& textureName);
    // With an empty atlas name the sprite of that name; otherwise the first sprite of the atlas
    // whose name equals `spriteName`.
    static std::shared_ptr<engine::Sprite> GetSprite(const std::string& spriteName, const std::string& atlasName);

protected:
    void OnCreated() override;

private:
    inline static engine::Handle<ResourceManagerBuild> instance_;
};
