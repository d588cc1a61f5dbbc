/*
 * Lists the data folder once, then gives each row of a table the files that fit its patterns and
 * lets that row's check read them. The checks share a Context: the data library, the report that
 * gathers problems, and the expected-missing names, which the first check fills and later ones
 * mark as used. Order therefore matters: those names come first, then the template index, then the
 * records that name templates, and the stale-name warnings after them all. Files that no row
 * claimed are reported last. The exit code depends on errors alone, not on warnings.
 */
#include "app/DataCheck.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatedProperty.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipLoader.h"
#include "engine/audio/AudioClip.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/DataLibrary.h"
#include "engine/data/Json.h"
#include "engine/core/World.h"
#include "engine/render/RenderResources.h"
#include "engine/ui/Font.h"
#include "game/customisation/BuildDataCheck.h"
#include "game/range/RangeRigs.h"
#include "game/shell/ShellData.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// Used both to find the file and to word the warnings about it.
constexpr const char* kExpectedMissingFile = "expected-missing.json";

// The files of a kind: in `folder` (below the data folder), those whose names end with
// `ending`; at the top of the data folder (folder ""), the file named `ending`.
struct FilePattern {
    // Compared with the whole parent path, so only files directly in the folder match:
    // "templates/a.json" fits "templates", "templates/old/a.json" does not.
    std::string_view folder;
    std::string_view ending;

    bool Matches(const fs::path& relative) const {
        const std::string name = relative.filename().string();
        if (relative.parent_path().generic_string() != folder) return false;
        // The size test refuses a file named just ".json", which has no record name before the
        // ending.
        return folder.empty() ? name == ending : name.size() > ending.size() && name.ends_with(ending);
    }
};

struct Context {
    engine::DataLibrary& library;
    engine::LoadReport& report;
    // Each value starts false and turns true once a record names the template;
    // WarnStaleExpectedMissing reads it at the end.
    std::map<std::string, bool> expectedMissing; // template name -> some record names it

    fs::path Dir() const { return library.DataDir(); }
    std::string Shown(const fs::path& relative) const { return library.DisplayPath(relative.generic_string()); }

    // A template named by a record's field: an error when there is none, a warning when the
    // name is on the expected-missing list.
    void NameTemplate(const std::string& file, const std::string& path, const std::string& field,
                      const engine::TemplateRef& ref) {
        if (ref.Empty()) return; // the record's own reader reports a required name left empty
        const auto expected = expectedMissing.find(ref.name);
        // Marked before the existence test, so a listed name counts as used even when its template
        // exists.
        if (expected != expectedMissing.end()) expected->second = true;
        if (library.HasTemplate(ref.name)) return;
        // Reached only when there is no such template. Being on the list turns the error into a
        // warning, which does not make the command fail.
        if (expected != expectedMissing.end())
            report.AddWarning(file, path, field,
                              "template \"" + ref.name + "\" does not exist yet (listed in " + kExpectedMissingFile + ")");
        else
            report.Add(file, path, field, "unknown template \"" + ref.name + "\"");
    }
};

// `message` without a leading `prefix` (loaders that name the file themselves).
std::string WithoutPrefix(const std::string& message, const std::string& prefix) {
    // rfind from position 0 can only match at the very front, so this is a starts-with test. A
    // message without the prefix comes back unchanged.
    return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}

using Files = std::vector<fs::path>; // relative to the data folder, sorted

// Fills Context::expectedMissing. When the file is absent the map stays empty, and every unknown
// template a record names is then an error. A bad entry is reported and skipped, while the good
// names around it still count.
void CheckExpectedMissing(Context& c, const Files& files) {
    for (const fs::path& rel : files) {
        const std::string shown = c.Shown(rel);
        engine::Json j;
        if (!engine::ReadJsonFile(c.Dir() / rel, shown, j, c.report)) continue;
        if (!j.is_object()) {
            c.report.Add(shown, "", "", "expected {\"templates\": [names]}");
            continue;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() != "templates") {
                c.report.Add(shown, "", it.key(), "unknown field (expected \"templates\")");
                continue;
            }
            if (!it->is_array()) {
                c.report.Add(shown, "", "templates", "expected a list of template names");
                continue;
            }
            for (std::size_t i = 0; i < it->size(); ++i) {
                const engine::Json& name = (*it)[i];
                const std::string field = "templates[" + std::to_string(i) + "]";
                // emplace tells through .second whether the name was new; a repeat leaves the
                // first entry in place and is reported.
                if (!name.is_string() || name.get<std::string>().empty())
                    c.report.Add(shown, "", field, "expected a template name, got " + engine::detail::JsonKind(name));
                else if (!c.expectedMissing.emplace(name.get<std::string>(), false).second)
                    c.report.Add(shown, "", field, "\"" + name.get<std::string>() + "\" is listed twice");
            }
        }
    }
}

// After every record was read: a listed name that exists, or that nothing names, is stale.
void WarnStaleExpectedMissing(Context& c) {
    const std::string shown = c.Shown(kExpectedMissingFile);
    for (const auto& [name, named] : c.expectedMissing) {
        // A listed name whose template exists gets this warning whether or not a record uses it.
        // The other warning is for names that have no template and that no record asked for.
        if (c.library.HasTemplate(name))
            c.report.AddWarning(shown, "", "templates", "template \"" + name + "\" exists now: take it off the list");
        else if (!named)
            c.report.AddWarning(shown, "", "templates", "nothing names \"" + name + "\": take it off the list");
    }
}

// The library is not handed the file list; the table's patterns still count these files and mark
// them as read. LoadIndex comes before CheckAll and before the HasTemplate lookups of the later
// rows.
void CheckScenesAndTemplates(Context& c, const Files&) {
    c.library.LoadIndex(c.report);
    c.library.CheckAll(c.report);
}

void CheckClips(Context& c, const Files& files) {
    for (const fs::path& rel : files) {
        const std::string shown = c.Shown(rel);
        std::string text;
        if (!engine::ReadFileText(c.Dir() / rel, text)) {
            c.report.Add(shown, "", "", "cannot open the file");
            continue;
        }
        auto clip = engine::ParseClip(text, shown, c.report);
        if (!clip) continue;
        // A curve on a component property binds to nothing unless that property was registered.
        for (std::size_t i = 0; i < clip->curves.size(); ++i) {
            const engine::ClipCurve& curve = clip->curves[i];
            // Only Float curves are looked up by component type and property name; the other curve
            // kinds need no registry entry here.
            if (curve.property != engine::ClipProperty::Float) continue;
            const std::string at = "curves[" + std::to_string(i) + "]";
            // The type is looked up first, so an unknown component gives one error and not a
            // second one for its property.
            if (!engine::ComponentRegistry::Global().Find(curve.componentType))
                c.report.Add(shown, "", at + ".component", "unknown component type \"" + curve.componentType + "\"");
            else if (!engine::AnimatedPropertyRegistry::Global().Find(curve.componentType, curve.propertyName))
                c.report.Add(shown, "", at + ".property",
                             curve.componentType + " has no property \"" + curve.propertyName + "\" that clips can animate");
        }
    }
}

void CheckControllers(Context& c, const Files& files) {
    // Lets the parser resolve clip names through the shared clip resources. The clips that
    // CheckClips parsed were local to it and are not used here.
    const engine::ClipResolver clips = [](const std::string& name) {
        return engine::Resources<const engine::AnimationClip>::Find(name);
    };
    for (const fs::path& rel : files) {
        const std::string shown = c.Shown(rel);
        std::string text;
        if (!engine::ReadFileText(c.Dir() / rel, text))
            c.report.Add(shown, "", "", "cannot open the file");
        else
            engine::ParseAnimatorController(text, shown, clips, c.report);
    }
}

// Is not handed the folder or the files: it relies on CheckDataFolder having called
// RenderResources::Install before the first row runs.
void CheckRenderResources(Context& c, const Files&) { engine::RenderResources::CheckAll(c.report); }

void CheckFonts(Context& c, const Files& files) {
    for (const fs::path& rel : files) {
        std::string error;
        // The report already shows the file, so a leading copy of the path is cut from the
        // loader's message: "font data/fonts/a.ttf: bad table" is reported as "bad table".
        if (!engine::Font::Load(c.Dir() / rel, &error))
            c.report.Add(c.Shown(rel), "", "", WithoutPrefix(error, "font " + (c.Dir() / rel).string() + ": "));
    }
}

void CheckSounds(Context& c, const Files& files) {
    for (const fs::path& rel : files) {
        // A failed load arrives as an exception. Catching it inside the loop lets the remaining
        // sounds be checked.
        try {
            engine::AudioClip::Load(c.Dir() / rel);
        } catch (const std::exception& ex) {
            c.report.Add(c.Shown(rel), "", "",
                         WithoutPrefix(ex.what(), "audio clip file '" + (c.Dir() / rel).string() + "': "));
        }
    }
}

// How a catalogue gun's customisation fits together, on the gun built in a scratch world
// without any lifecycle call (its own fields were checked with the other templates).
void CheckGunTemplate(Context& c, const engine::TemplateRef& gun) {
    // Nothing can be built from an empty or unknown name; NameTemplate has already handled the
    // unknown one.
    if (gun.Empty() || !c.library.HasTemplate(gun.name)) return;
    // The current world is global state. It is remembered here and put back only after the inner
    // block has destroyed the scratch world.
    engine::World* previous = engine::World::Current();
    {
        engine::World scratch;
        engine::LoadReport building; // reported already by the template check
        scratch.BeginConstruction();
        if (engine::SceneObject* root = c.library.Instantiate(scratch, gun.name, nullptr, building)) {
            CheckGunCustomisation(*root, c.Shown("templates/" + gun.name + ".json"), c.report);
            // Destroyed while construction is still open, so the gun is gone by the time
            // EndConstruction runs.
            scratch.DestroyNow(*root);
        }
        scratch.EndConstruction();
    }
    if (previous) previous->MakeCurrent();
}

void CheckCatalogue(Context& c, const Files& files) {
    for (const fs::path& rel : files) {
        // The loader takes a name without its extension: "catalogue.json" is passed as
        // "catalogue", and in the checks below "stages/a.json" becomes "stages/a".
        const auto guns = LoadGunsScriptable(c.Dir().string(), (rel.parent_path() / rel.stem()).generic_string(), c.report);
        if (!guns) continue;
        const auto& list = guns->gunDetailsCollection();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = "_gunDetailsList[" + std::to_string(i) + "]";
            c.NameTemplate(c.Shown(rel), path, "_gunPrefab", list[i]._gunPrefab);
            c.NameTemplate(c.Shown(rel), path, "_selectionPrefab", list[i]._selectionPrefab);
            // Runs once per entry, so a prefab shared by two entries is built and checked twice.
            CheckGunTemplate(c, list[i]._gunPrefab);
        }
    }
}

void CheckStages(Context& c, const Files& files) {
    for (const fs::path& rel : files) {
        const auto group = LoadLevelsGroup(c.Dir().string(), (rel.parent_path() / rel.stem()).generic_string(), c.report);
        if (!group) continue;
        for (std::size_t i = 0; i < group->Levels().size(); ++i)
            c.NameTemplate(c.Shown(rel), "_levels[" + std::to_string(i) + "]", "_mEnvironmentSetup._targetManagerPref",
                           group->Levels()[i].MEnvironmentSetup().TargetManagerPref());
    }
}

// A file that does not load is skipped. Each rig's hand goes through NameTemplate, so the
// expected-missing list applies to hands as well.
void CheckRangeRigs(Context& c, const Files& files) {
    for (const fs::path& rel : files) {
        const auto rigs = LoadRangeRigs(c.Dir().string(), (rel.parent_path() / rel.stem()).generic_string(), c.report);
        if (!rigs) continue;
        for (std::size_t i = 0; i < rigs->Rigs().size(); ++i)
            c.NameTemplate(c.Shown(rel), "_rangeRigs[" + std::to_string(i) + "]", "hand", rigs->Rigs()[i].hand);
    }
}

// Every kind of designer data, the files it reads and its check, in the order they run: the
// expected-missing list first, the records that name templates after the templates are known.
struct Kind {
    // Printed with its file count in the summary, as in "fonts 2".
    const char* name;
    std::vector<FilePattern> files;
    void (*check)(Context&, const Files&);
};

// Built on the first call and then kept. Moving the catalogue, stages or rigs above the first two
// rows would judge their names against an empty missing list and before the template index is
// loaded. A new kind of data needs a row here, or its files end in the unread-file warnings.
const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"expected-missing list", {{"", kExpectedMissingFile}}, CheckExpectedMissing},
        {"scenes and templates", {{"", "scenes.json"}, {"scenes", ".json"}, {"templates", ".json"}},
         CheckScenesAndTemplates},
        {"clips", {{"clips", ".json"}}, CheckClips},
        {"animator controllers", {{"animators", ".json"}}, CheckControllers},
        {"materials, textures, atlases and meshes",
         {{"materials", ".json"},
          {"textures", ".png"},
          {"textures", ".atlas.json"},
          {"meshes", ".gltf"},
          {"meshes", ".glb"},
          {"meshes", ".bin"}},
         CheckRenderResources},
        {"fonts", {{"fonts", ".ttf"}}, CheckFonts},
        {"sounds", {{"sounds", ".wav"}, {"sounds", ".ogg"}}, CheckSounds},
        {"catalogue", {{"", "catalogue.json"}}, CheckCatalogue},
        {"stages", {{"stages", ".json"}}, CheckStages},
        {"range hand rigs", {{"range", ".json"}}, CheckRangeRigs},
    };
    return kinds;
}

// Licences and notes beside the data are not data.
bool IsNote(const fs::path& relative) {
    // A name taken from a directory listing is not empty, so front() has a character to read.
    const std::string ext = relative.extension().string();
    return ext == ".txt" || ext == ".md" || relative.filename().string().front() == '.';
}

} // namespace

std::string CheckDataFolder(const std::string& dataDir, engine::LoadReport& report) {
    engine::DataLibrary library(dataDir);
    // The library and the render resources are set up before any row runs, because some checks
    // reach them through global state and not through their arguments.
    library.MakeCurrent();
    engine::RenderResources::Install(dataDir);
    Context c{library, report, {}};

    Files all;
    std::error_code ec;
    // The error_code overloads end the walk on a failure instead of throwing. The failure is
    // reported after the loop, and the files listed up to then are still checked.
    for (auto it = fs::recursive_directory_iterator(dataDir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) all.push_back(it->path().lexically_relative(dataDir));
    if (ec) report.Add(dataDir, "", "", "cannot list the folder: " + ec.message());
    // Directory order is unspecified; sorting keeps the order of the problems the same from run to
    // run.
    std::sort(all.begin(), all.end());

    std::string summary;
    // Runs parallel to all: read[i] belongs to all[i]. It is set when a pattern matches, so a file
    // that then fails to load still counts as read.
    std::vector<bool> read(all.size(), false);
    for (const Kind& kind : Kinds()) {
        Files files;
        for (std::size_t i = 0; i < all.size(); ++i) {
            // any_of takes a file once per kind even if two patterns fit it. A kind with no files
            // still runs and shows a count of 0.
            const bool matches = std::any_of(kind.files.begin(), kind.files.end(),
                                             [&](const FilePattern& p) { return p.Matches(all[i]); });
            if (!matches) continue;
            files.push_back(all[i]);
            read[i] = true;
        }
        kind.check(c, files);
        summary += (summary.empty() ? "" : ", ") + std::string(kind.name) + " " + std::to_string(files.size());
    }
    // Has to follow the loop: the marks are complete only when the catalogue, stages and rigs have
    // been read.
    WarnStaleExpectedMissing(c);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!read[i] && !IsNote(all[i]))
            report.AddWarning(c.Shown(all[i]), "", "", "no check reads this file: it is not a kind of designer data");
    return summary;
}

int RunDataCheck(const std::string& dataDir) {
    engine::LoadReport report;
    const std::string summary = CheckDataFolder(dataDir, report);
    for (const auto& issue : report.Issues()) std::printf("%s\n", issue.ToString().c_str());
    // With 3 errors and 2 warnings the last line reads "3 problem(s), 2 warning(s) in data" and
    // the result is 1; with warnings alone it is the "data OK" line and 0.
    const std::string warnings = report.WarningCount() ? ", " + std::to_string(report.WarningCount()) + " warning(s)" : "";
    if (!report.Ok()) {
        std::printf("%zu problem(s)%s in %s\n", report.ErrorCount(), warnings.c_str(), dataDir.c_str());
        return 1;
    }
    std::printf("data OK%s in %s: %s\n", warnings.c_str(), dataDir.c_str(), summary.c_str());
    return 0;
}

} // namespace app
