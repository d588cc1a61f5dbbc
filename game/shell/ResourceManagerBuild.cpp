#include "game/shell/ResourceManagerBuild.h"

#include "game/shell/ProcessInstance.h"

ResourceManagerBuild& ResourceManagerBuild::instance() {
    return shell_detail::GetOrCreateInstance(instance_, "", "ResourceManagerBuild");
}

void ResourceManagerBuild::OnCreated() { shell_detail::ClaimInstance(instance_, *this); }

bool ResourceManagerBuild::IsResourceName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    return name.find("..") == std::string::npos;
}
