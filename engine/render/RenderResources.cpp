/*
 * Turns resource names into meshes, materials, textures and sprites, reading files below one data
 * folder on demand. Install hands the four Load functions to Resources<T>, and the Get functions
 * for single resources go through Resources<T>::Find. Each loader looks first at what Add
 * registered and only then elsewhere; textures named in material and atlas files take the same
 * route. All of it shares one State, which also keeps parsed glTF files and atlases until the next
 * Install. A failed lookup by name gives null and an error text, while CheckAll gathers the
 * problems of the folder in a LoadReport.
 */
#include "engine/render/RenderResources.h"

#include <algorithm>
#include <map>

#include "engine/data/DataLibrary.h"
#include "engine/data/Fields.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/Primitives.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// A failed read is kept like a good one: ok stays false, sprites stays empty and error holds the
// text. The report is kept beside the joined text because CheckAll passes on the separate issues.
struct Atlas {
    bool loaded = false;
    bool ok = false;
    std::string error;
    LoadReport report;
    std::vector<std::shared_ptr<Sprite>> sprites;
};

// The four maps of shared pointers hold only what Add puts there; the loaders read them but do not
// store their own results in them. The last two maps are caches filled on demand. A std::map does
// not move its elements as it grows, and the pointers and references that GltfFile and AtlasOf
// hand out rely on that.
struct State {
    fs::path dataDir; // empty: the current DataLibrary's folder
    std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes;
    std::map<std::string, std::shared_ptr<Material>, std::less<>> materials;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
    std::map<std::string, GltfAsset> gltfFiles; // by file stem
    std::map<std::string, Atlas> atlases;                                 // by texture name
};

// Built on the first call, so it can be used while other globals are still being initialised.
// Nothing here locks it.
State& S() {
    static State state;
    return state;
}

// Worked out anew at each call: with no folder installed the answer follows whichever DataLibrary
// is current, and with no library it is "data", relative to the working directory.
fs::path Dir() {
    if (!S().dataDir.empty()) return S().dataDir;
    const DataLibrary* library = DataLibrary::Current();
    return library ? fs::path(library->DataDir()) : fs::path("data");
}

// Gives forward slashes on Windows too, so messages read the same on each platform.
std::string Shown(const fs::path& p) { return p.generic_string(); }

// An error message without its leading "file: " (for reports that name the file themselves).
std::string WithoutFile(const std::string& message, const fs::path& file) {
    const std::string prefix = Shown(file) + ": ";
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test. For data/textures/a.png the prefix is 21 characters long and is cut off; a
    // message without it comes back whole.
    return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}

std::string Join(const LoadReport& report) {
    std::string out;
    for (const auto& issue : report.Issues()) out += (out.empty() ? "" : "; ") + issue.ToString();
    return out;
}

// Callers look values up by key, so a file that is valid JSON but holds a list or a number is
// refused here, before they touch it.
bool ReadJsonObject(const fs::path& file, Json& out, LoadReport& report) {
    if (!ReadJsonFile(file, Shown(file), out, report)) return false;
    if (!out.is_object()) {
        report.Add(Shown(file), "", "", "expected a JSON object");
        return false;
    }
    return true;
}

// Names made of plain characters only: no folders, no dots that would reach outside the data folder.
bool SafeName(const std::string& name) {
    // Looks at the text alone. Forward slashes inside a name pass, so "ui/button" can name a file
    // in a subfolder, while "", "../a", "a..b" and "/a" are refused.
    return !name.empty() && name.find("..") == std::string::npos && name.find('\\') == std::string::npos &&
           name.front() != '/';
}

// The glTF file data/meshes/<file>.gltf or .glb, read once; nullptr with an error when there
// is none ("unknown <wanted> (<why> <the file>)").
const GltfAsset* GltfFile(const std::string& file, const std::string& wanted, const std::string& why, std::string& error) {
    State& s = S();
    if (!SafeName(file)) {
        error = "unknown " + wanted;
        return nullptr;
    }
    auto cached = s.gltfFiles.find(file);
    if (cached != s.gltfFiles.end()) return &cached->second;
    fs::path path;
    // With both files present the .gltf one is used, since the search stops at the first hit.
    for (const char* ext : {".gltf", ".glb"}) {
        const fs::path candidate = Dir() / "meshes" / (file + ext);
        if (fs::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.empty()) {
        error = "unknown " + wanted + " (" + why + Shown(Dir() / "meshes" / (file + ".glb")) + ")";
        return nullptr;
    }
    GltfAsset asset;
    if (!LoadGltf(path, asset, error, file + "/")) return nullptr;
    return &s.gltfFiles.emplace(file, std::move(asset)).first->second;
}

// Tries registered meshes, then the built-in primitives, then glTF files, so an added mesh hides a
// primitive of the same name, and a primitive hides a file.
std::shared_ptr<Mesh> LoadMesh(const std::string& name, std::string& error) {
    State& s = S();
    if (auto it = s.meshes.find(name); it != s.meshes.end()) return it->second;
    if (auto p = primitives::ByName(name)) return p;
    const auto slash = name.find('/');
    // Without a slash, find gives npos and substr takes the whole name. Only the first slash
    // splits: "props/crate/lid" means the mesh "crate/lid" in the file "props".
    const std::string file = name.substr(0, slash);
    const std::string meshName = slash == std::string::npos ? std::string() : name.substr(slash + 1);
    const GltfAsset* asset = GltfFile(file, "mesh \"" + name + "\"",
                                      slash == std::string::npos ? "no primitive of that name and no " : "no ", error);
    if (!asset) return nullptr;
    const auto& list = asset->meshes;
    // Both "props" and "props/" arrive here. They are accepted only when the file holds exactly
    // one mesh; with none or several there is no clear choice, and the error gives the count.
    if (meshName.empty()) {
        if (list.size() == 1) return list.front();
        error = "mesh file \"" + file + "\" holds " + std::to_string(list.size()) + " meshes; name one as \"" + file +
                "/<mesh>\"";
        return nullptr;
    }
    if (auto mesh = asset->MeshNamed(meshName)) return mesh;
    error = "mesh file \"" + file + "\" has no mesh or node \"" + meshName + "\"";
    return nullptr;
}

std::shared_ptr<Texture> LoadTexture(const std::string& name, std::string& error) {
    State& s = S();
    if (auto it = s.textures.find(name); it != s.textures.end()) return it->second;
    // The name check comes after the lookup among added textures, so it limits only names that are
    // about to become a path.
    if (!SafeName(name)) {
        error = "unknown texture \"" + name + "\"";
        return nullptr;
    }
    const fs::path path = Dir() / "textures" / (name + ".png");
    if (!fs::exists(path)) {
        error = "unknown texture \"" + name + "\" (no " + Shown(path) + ")";
        return nullptr;
    }
    auto texture = Texture::LoadPng(path, name, error);
    // Atlases are cut into sprites: their edges must not bleed into each other.
    if (texture && fs::exists(Dir() / "textures" / (name + ".atlas.json"))) texture->SetWrap(TextureWrap::Clamp);
    return texture;
}

std::shared_ptr<Material> LoadMaterial(const std::string& name, std::string& error) {
    State& s = S();
    if (auto it = s.materials.find(name); it != s.materials.end()) return it->second;
    if (!SafeName(name)) {
        error = "unknown material \"" + name + "\"";
        return nullptr;
    }
    const fs::path path = Dir() / "materials" / (name + ".json");
    const auto slash = name.find('/');
    if (!fs::exists(path) && slash != std::string::npos) {
        // "<file>/<material>": a material of a glTF file.
        const std::string file = name.substr(0, slash);
        const GltfAsset* asset = GltfFile(file, "material \"" + name + "\"", "no " + Shown(path) + " and no ", error);
        if (!asset) return nullptr;
        if (auto material = asset->MaterialNamed(name)) return material;
        error = "mesh file \"" + file + "\" has no material \"" + name.substr(slash + 1) + "\"";
        return nullptr;
    }
    if (!fs::exists(path)) {
        error = "unknown material \"" + name + "\" (no " + Shown(path) + ")";
        return nullptr;
    }
    LoadReport report;
    auto material = RenderResources::ReadMaterialFile(path, name, report);
    if (!material) error = Join(report);
    return material;
}

// Reads an atlas description once; the outcome (sprites or error) is kept.
Atlas& AtlasOf(const std::string& textureName) {
    State& s = S();
    // Creates the entry if needed. The reference outlives the texture lookup below, because map
    // elements stay where they are.
    Atlas& atlas = s.atlases[textureName];
    if (atlas.loaded) return atlas;
    // Set before any work, so that each early return counts as the final outcome. An atlas file
    // that appears later is not noticed until Install empties the cache.
    atlas.loaded = true;
    const fs::path file = Dir() / "textures" / (textureName + ".atlas.json");
    if (!SafeName(textureName) || !fs::exists(file)) {
        atlas.error = "no sprite atlas \"" + textureName + "\" (no " + Shown(file) + ")";
        return atlas;
    }
    LoadReport& report = atlas.report;
    Json j;
    if (!ReadJsonObject(file, j, report)) {
        atlas.error = Join(report);
        return atlas;
    }
    std::string texError;
    auto texture = Resources<Texture>::Find(textureName, &texError);
    // A missing texture does not end the reading: the entries are still checked so that one pass
    // reports their mistakes too. No sprites are built then, and the bounds test is skipped for
    // want of a size.
    if (!texture) report.Add(Shown(file), "", "", WithoutFile(texError, Dir() / "textures" / (textureName + ".png")));
    FieldReader reader(report, Shown(file), nullptr);
    float ppu = 100.0f;
    if (j.contains("pixelsPerUnit")) {
        FieldReader::Location here(reader, "pixelsPerUnit");
        FieldTraits<float>::Read(j["pixelsPerUnit"], ppu, reader);
        // Written as a negation so that NaN is refused along with zero and negative values.
        if (!(ppu > 0.0f)) reader.Error("must be above 0");
    }
    const Json* list = j.contains("sprites") ? &j["sprites"] : nullptr;
    if (!list || !list->is_array()) {
        report.Add(Shown(file), "", "sprites", "expected a list of sprites");
    } else {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& e = (*list)[i];
            const std::string at = "sprites[" + std::to_string(i) + "]";
            FieldReader::Location here(reader, at);
            if (!e.is_object()) {
                reader.Error("expected an object");
                continue;
            }
            std::string name;
            glm::vec4 rect(0.0f), border(0.0f);
            glm::vec2 pivot(0.5f);
            bool ok = true;
            for (auto it = e.begin(); it != e.end(); ++it) {
                FieldReader::Location key(reader, at + "." + it.key());
                // Read stands left of && on purpose: the other way round, one bad field would stop
                // the later ones from being read and reported.
                if (it.key() == "name") ok = FieldTraits<std::string>::Read(it.value(), name, reader) && ok;
                else if (it.key() == "rect") ok = FieldTraits<glm::vec4>::Read(it.value(), rect, reader) && ok;
                else if (it.key() == "pivot") ok = FieldTraits<glm::vec2>::Read(it.value(), pivot, reader) && ok;
                else if (it.key() == "border") ok = FieldTraits<glm::vec4>::Read(it.value(), border, reader) && ok;
                else {
                    reader.Error("unknown field");
                    ok = false;
                }
            }
            if (name.empty()) {
                reader.Error("a sprite needs a name");
                ok = false;
            }
            // The rectangle is x, y, width, height in pixels, and touching the far edge is
            // allowed. In a texture 256 wide, x 192 with width 64 ends at 256 and passes; x 200
            // ends at 264 and is refused.
            if (ok && texture &&
                (rect.x < 0 || rect.y < 0 || rect.z <= 0 || rect.w <= 0 || rect.x + rect.z > texture->Width() ||
                 rect.y + rect.w > texture->Height())) {
                reader.Error("rect lies outside the " + std::to_string(texture->Width()) + " x " +
                             std::to_string(texture->Height()) + " texture");
                ok = false;
            }
            if (ok && texture) atlas.sprites.push_back(std::make_shared<Sprite>(name, texture, rect, pivot, ppu, border));
        }
    }
    atlas.ok = report.Ok();
    // One reported issue voids the whole atlas, including the sprites already built from good
    // entries, so callers never get a partial set.
    if (!atlas.ok) {
        atlas.error = Join(report);
        atlas.sprites.clear();
    }
    return atlas;
}

std::vector<std::string> AtlasNames() {
    std::vector<std::string> names;
    std::error_code ec;
    const fs::path dir = Dir() / "textures";
    // With the error code given, a missing textures folder yields an empty range instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string file = entry.path().filename().string();
        const std::string suffix = ".atlas.json";
        // "ui.atlas.json" gives "ui". Requiring more than the suffix itself keeps a file called
        // just ".atlas.json" from giving an empty name.
        if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    // Directory order is unspecified; sorting settles which atlas LoadSprite finds first when two
    // hold a sprite of the same name.
    std::sort(names.begin(), names.end());
    return names;
}

std::shared_ptr<Sprite> LoadSprite(const std::string& name, std::string& error) {
    State& s = S();
    if (auto it = s.sprites.find(name); it != s.sprites.end()) return it->second;
    std::string texError;
    // A texture of this name comes before atlas sprites and is used whole. If it exists but cannot
    // be loaded, its error is returned and the atlases are not searched.
    if (SafeName(name) && (s.textures.count(name) || fs::exists(Dir() / "textures" / (name + ".png")))) {
        if (auto texture = Resources<Texture>::Find(name, &texError)) return Sprite::WholeTexture(texture);
        error = texError;
        return nullptr;
    }
    // Each atlas is read in turn until one has the name, so a miss reads them all once; later
    // searches use the cached results. An atlas that failed has no sprites and is passed over.
    for (const std::string& atlasName : AtlasNames())
        for (const auto& sprite : AtlasOf(atlasName).sprites)
            if (sprite->Name() == name) return sprite;
    error = "unknown sprite \"" + name + "\" (no texture of that name and no atlas sprite)";
    return nullptr;
}

} // namespace

void RenderResources::Install(const fs::path& dataDir) {
    State& s = S();
    // Starts from an empty State: resources registered with Add and the cached glTF files and
    // atlases are dropped, so Add belongs after Install.
    s = State();
    s.dataDir = dataDir;
    Resources<Mesh>::SetLoader("mesh", LoadMesh);
    Resources<Material>::SetLoader("material", LoadMaterial);
    Resources<Texture>::SetLoader("texture", LoadTexture);
    Resources<Sprite>::SetLoader("sprite", LoadSprite);
}

fs::path RenderResources::DataDir() { return Dir(); }

namespace {
// Lets the Get functions work without an explicit Install: the first request for a type that has
// no loader installs all four.
template <typename R>
std::shared_ptr<R> FindInstalled(const std::string& name, std::string* error) {
    if (!Resources<R>::HasLoader()) RenderResources::Install(S().dataDir);
    return Resources<R>::Find(name, error);
}
} // namespace

std::shared_ptr<Mesh> RenderResources::GetMesh(const std::string& name, std::string* error) { return FindInstalled<Mesh>(name, error); }
std::shared_ptr<Material> RenderResources::GetMaterial(const std::string& name, std::string* error) {
    return FindInstalled<Material>(name, error);
}
std::shared_ptr<Texture> RenderResources::GetTexture(const std::string& name, std::string* error) {
    return FindInstalled<Texture>(name, error);
}
std::shared_ptr<Sprite> RenderResources::GetSprite(const std::string& name, std::string* error) {
    return FindInstalled<Sprite>(name, error);
}

std::shared_ptr<Sprite> RenderResources::GetSprite(const std::string& name, const std::string& atlas, std::string* error) {
    if (atlas.empty()) return GetSprite(name, error);
    std::string why;
    for (const auto& sprite : GetSprites(atlas, &why))
        if (sprite->Name() == name) return sprite;
    // An empty reason means the atlas was read without trouble and merely lacks the name;
    // otherwise the atlas's own error is the more useful message.
    if (error) *error = why.empty() ? "atlas \"" + atlas + "\" has no sprite \"" + name + "\"" : why;
    return nullptr;
}

std::vector<std::shared_ptr<Sprite>> RenderResources::GetSprites(const std::string& atlas, std::string* error) {
    // AtlasOf asks Resources<Texture> directly for its texture, so that loader has to be in place
    // first.
    if (!Resources<Texture>::HasLoader()) Install(S().dataDir);
    const Atlas& a = AtlasOf(atlas);
    if (!a.ok && error) *error = a.error;
    // Returns a copy of the list, with the sprites themselves shared. After a failure it is empty.
    return a.sprites;
}

void RenderResources::Add(std::shared_ptr<Mesh> mesh) {
    // std::move is only a cast here, so Name() can still be read for the key; the pointer is taken
    // by the assignment that follows. An earlier mesh of the same name is replaced, and null is
    // ignored.
    if (mesh) S().meshes[mesh->Name()] = std::move(mesh);
}
void RenderResources::Add(std::shared_ptr<Material> material) {
    if (material) S().materials[material->Name()] = std::move(material);
}
void RenderResources::Add(std::shared_ptr<Texture> texture) {
    if (texture) S().textures[texture->Name()] = std::move(texture);
}
void RenderResources::Add(std::shared_ptr<Sprite> sprite) {
    if (sprite) S().sprites[sprite->Name()] = std::move(sprite);
}

std::shared_ptr<Material> RenderResources::ReadMaterialFile(const fs::path& file, const std::string& name,
                                                            LoadReport& report) {
    // The caller's report may already hold issues from other files, as in CheckAll, so success is
    // judged by whether the count grew. With 3 issues before and 3 after, the material is
    // returned.
    const std::size_t before = report.Issues().size();
    Json j;
    if (!ReadJsonObject(file, j, report)) return nullptr;
    FieldReader reader(report, Shown(file), nullptr);
    const Shader* shader = nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
        FieldReader::Location here(reader, it.key());
        if (it.key() != "shader" && it.key() != "properties") reader.Error("unknown field (expected \"shader\" and \"properties\")");
    }
    if (!j.contains("shader") || !j["shader"].is_string()) {
        FieldReader::Location here(reader, "shader");
        reader.Error("expected a shader name");
        return nullptr;
    }
    const std::string shaderName = j["shader"].get<std::string>();
    shader = Shader::Find(shaderName);
    // The shader decides which properties exist and their types, so nothing further can be checked
    // without it. Errors in properties, by contrast, let the loop go on and report the rest.
    if (!shader) {
        std::string known;
        for (const auto& n : Shader::Names()) known += (known.empty() ? "" : ", ") + n;
        FieldReader::Location here(reader, "shader");
        reader.Error("unknown shader \"" + shaderName + "\" (expected one of " + known + ")");
        return nullptr;
    }
    auto material = std::make_shared<Material>(name, shader);
    if (j.contains("properties")) {
        const Json& props = j["properties"];
        if (!props.is_object()) {
            FieldReader::Location here(reader, "properties");
            reader.Error("expected an object of property values");
        } else {
            for (auto it = props.begin(); it != props.end(); ++it) {
                FieldReader::Location here(reader, "properties." + it.key());
                const ShaderProperty* decl = shader->FindProperty(it.key());
                if (!decl) {
                    reader.Error("shader \"" + shaderName + "\" has no such property");
                    continue;
                }
                // The type declared by the shader, not the look of the JSON value, chooses how the
                // value is read.
                switch (decl->type) {
                case ShaderPropertyType::Color: {
                    Color c;
                    if (!FieldTraits<Color>::Read(it.value(), c, reader)) break;
                    // "#rrggbb" is a colour as seen on screen; lit shaders light with linear values.
                    if (shader->Lit() && it.value().is_string()) c = SrgbToLinear(c);
                    material->SetColor(decl->name, c);
                    break;
                }
                case ShaderPropertyType::Vector: {
                    glm::vec4 v(0.0f);
                    if (FieldTraits<glm::vec4>::Read(it.value(), v, reader)) material->SetVector(decl->name, v);
                    break;
                }
                case ShaderPropertyType::Float: {
                    float v = 0.0f;
                    if (FieldTraits<float>::Read(it.value(), v, reader)) material->SetFloat(decl->name, v);
                    break;
                }
                case ShaderPropertyType::Texture: {
                    // An explicit null is valid and sets the property to no texture; leaving the
                    // property out makes no call at all.
                    if (it.value().is_null()) {
                        material->SetTexture(decl->name, nullptr);
                        break;
                    }
                    if (!it.value().is_string()) {
                        reader.Error("expected a texture name or null, got " + detail::JsonKind(it.value()));
                        break;
                    }
                    std::string why;
                    // Going through GetTexture installs the loaders if needed and lets a material
                    // name a texture registered with Add.
                    auto texture = GetTexture(it.value().get<std::string>(), &why);
                    if (!texture) reader.Error(why);
                    else material->SetTexture(decl->name, texture);
                    break;
                }
                }
            }
        }
    }
    // A material with even one bad value is withheld, though it was filled in as far as possible
    // to find further errors.
    return report.Issues().size() == before ? material : nullptr;
}

void RenderResources::CheckAll(LoadReport& report) {
    const fs::path dir = Dir();
    std::error_code ec;
    // Lists the regular files directly in one subfolder, without descending. A missing subfolder
    // gives an empty list, and sorting keeps the report in the same order from run to run.
    auto filesIn = [&](const char* sub) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir / sub, ec))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        return files;
    };
    for (const auto& f : filesIn("materials")) {
        if (f.extension() != ".json") continue;
        // Only the issues matter here; the material itself is thrown away.
        ReadMaterialFile(f, f.stem().string(), report);
    }
    for (const auto& f : filesIn("textures")) {
        const std::string file = f.filename().string();
        if (f.extension() == ".png") {
            Image image;
            std::string error;
            // Decodes the file itself instead of asking GetTexture, so a texture added under the
            // same name cannot hide a broken file.
            if (!Image::LoadPng(f, image, error)) report.Add(Shown(f), "", "", WithoutFile(error, f));
        } else if (file.size() > 11 && file.ends_with(".atlas.json")) {
            // The suffix ".atlas.json" has 11 characters. GetSprites comes first because it makes
            // sure the loaders are installed before the atlas is read; AtlasOf then returns the
            // cached entry with its report.
            GetSprites(file.substr(0, file.size() - 11));
            report.Append(AtlasOf(file.substr(0, file.size() - 11)).report);
        }
    }
    for (const auto& f : filesIn("meshes")) {
        if (f.extension() != ".gltf" && f.extension() != ".glb") continue;
        std::vector<std::shared_ptr<Mesh>> meshes;
        std::string error;
        // Loads from disk past the glTF cache, and the meshes are discarded at the end of each
        // turn.
        if (!LoadGltfMeshes(f, meshes, error)) report.Add(Shown(f), "", "", WithoutFile(error, f));
    }
}

} // namespace engine
