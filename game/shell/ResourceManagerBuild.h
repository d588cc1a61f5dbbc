// ResourceManagerBuild: loads the named art assets a restored build refers to (materials,
// textures, sprites). Names come from stored saves, so they are only ever looked up in the
// built-in resource registries by name; a name that could reach outside them (a path, "..")
// finds nothing. The instance is made on first use on an unnamed object kept across scene
// loads; a copy placed in a scene becomes the instance instead, and a second one destroys
// its object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/Fields.h"

#include <memory>
#include <string>

class ResourceManagerBuild : public engine::Component {
public:
    static ResourceManagerBuild& instance();

    // True for a plain resource name (what every legitimate stored name is).
    static bool IsResourceName(const std::string& name);

    // The named resource of type R from its registry, or nothing for an unsafe or unknown name.
    template <typename R>
    static std::shared_ptr<R> Get(const std::string& name) {
        instance();
        if (!IsResourceName(name)) return nullptr;
        return engine::Resources<R>::Find(name);
    }

protected:
    void OnCreated() override;

private:
    inline static engine::Handle<ResourceManagerBuild> instance_;
};
