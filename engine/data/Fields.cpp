/*
 * Turns designer JSON into colours and action lists, and connects references once the objects they
 * name exist. Reading happens in two stages: a read stores what it can at once and defers path
 * lookups, then RunFixups resolves those against the scope's roots. Deferred work holds raw
 * pointers into the values just read, so those values must stay at their addresses until the
 * fix-ups have run. Problems found while reading or binding go to the reader's report under the
 * current object path and field, whereas a bound call that throws later is logged.
 */
#include "engine/data/Fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/DataLibrary.h"

namespace engine {

void ReferenceScope::AddRoot(std::string nameInFile, SceneObject* object) {
    roots_.emplace_back(std::move(nameInFile), Handle<SceneObject>(object));
}

// The part before the first slash picks a root and the rest is looked up beneath it: "Canvas/Menu"
// asks the root "Canvas" for "Menu". When roots share a name, the search moves on to the next one
// if the first is gone or lacks the child. Returns null when nothing matches.
SceneObject* ReferenceScope::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& [name, handle] : roots_) {
        if (name != head || !handle) continue;
        if (slash == std::string_view::npos) return handle.Get();
        if (SceneObject* found = handle->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void FieldReader::RunFixups(const ReferenceScope& scope) {
    // The list is taken out first because a fix-up may call Defer, which would otherwise grow the
    // vector being looped over. Such new entries wait for another RunFixups call.
    auto pending = std::move(fixups_);
    fixups_.clear();
    for (auto& p : pending) {
        Location at(*this, std::move(p.objectPath), std::move(p.field));
        p.fixup(scope, *this);
    }
    // Replaced values are released once no fix-up is waiting, since a waiting one may still point
    // into them.
    if (fixups_.empty()) superseded_.clear();
}

bool FieldTraits<Color>::Read(const Json& j, Color& out, FieldReader& r) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        unsigned rr = 0, gg = 0, bb = 0, aa = 255;
        // The length check keeps the two forms apart, and alpha stays 255 in the short one:
        // "#ff8000" gives 1, 128/255 (about 0.502), 0 and 1.
        const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &rr, &gg, &bb) == 3) ||
                        (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &rr, &gg, &bb, &aa) == 4);
        if (!ok) {
            r.Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
            return false;
        }
        out = Color(rr / 255.0f, gg / 255.0f, bb / 255.0f, aa / 255.0f);
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
        r.Error("expected a colour [r, g, b] or [r, g, b, a] in 0..1, got " + detail::JsonKind(j));
        return false;
    }
    // Alpha starts at 1 for three-element arrays. Values collect here so that a bad element leaves
    // the field unchanged.
    float v[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            r.Error("colour element " + std::to_string(i) + " must be a number");
            return false;
        }
        if (FitNumber(j[i], v[i]) != NumberFit::Fits || v[i] < 0.0f || v[i] > 1.0f) {
            r.Error("colour element " + std::to_string(i) + " is outside 0..1");
            return false;
        }
    }
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

bool FieldTraits<ActionList>::Read(const Json& j, ActionList& out, FieldReader& r) {
    if (!j.is_array()) {
        r.Error("expected a list of {\"target\": \"path:Type\", \"method\": name}, got " + detail::JsonKind(j));
        return false;
    }
    // Sized in full up front, because the fix-ups below keep pointers to elements and a
    // reallocation would break them. A malformed entry keeps its slot but gets no call, so Invoke
    // passes over it.
    std::vector<ActionList::Binding> bindings(j.size());
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        FieldReader::Location at(r, r.Field() + "[" + std::to_string(i) + "]");
        const Json& b = j[i];
        if (!b.is_object() || !b.contains("target") || !b["target"].is_string() || !b.contains("method") ||
            !b["method"].is_string()) {
            r.Error("expected {\"target\": \"path:Type\", \"method\": name, \"argument\": optional}");
            ok = false;
            continue;
        }
        ActionList::Binding* binding = &bindings[i];
        binding->method = b["method"].get<std::string>();
        binding->argument = b.contains("argument") ? b["argument"] : Json();
        const std::string target = b["target"].get<std::string>();
        r.Defer([binding, target](const ReferenceScope& scope, FieldReader& rr) {
            std::string error;
            if (!detail::BindAction(*binding, target, scope, error)) rr.Error(error);
        });
    }
    // Moving the vector hands over its buffer, so the pointers held by the fix-ups stay valid.
    r.Replace(out.Bindings(), std::move(bindings));
    return ok;
}

void ActionList::Invoke() {
    for (auto& b : bindings_) {
        Component* c = b.target.Get();
        // Skips entries whose target is gone or whose binding failed.
        if (!c || !b.call) continue;
        try {
            b.call(*c, b.argument);
        } catch (const std::exception& ex) {
            Log::Error(c->Path() + ": " + b.method + ": " + ex.what());
        }
    }
    if (const std::shared_ptr<Event<>> listeners = listeners_) listeners->Raise();
}

namespace detail {

// Splits at the first colon: "Canvas/Volume:Slider" means component "Slider" on the object
// "Canvas/Volume". The target and call are set after all checks pass, so a failure leaves both as
// they were.
bool BindAction(ActionList::Binding& binding, const std::string& text, const ReferenceScope& scope, std::string& error) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        error = "target \"" + text + "\" needs the component type: \"path:Type\"";
        return false;
    }
    const std::string path = text.substr(0, colon), typeName = text.substr(colon + 1);
    SceneObject* object = scope.Find(path);
    if (!object) {
        error = "no object at \"" + path + "\"";
        return false;
    }
    Component* c = FindComponentByTypeName(*object, typeName);
    const ComponentType* type = ComponentRegistry::Global().Find(typeName);
    if (!c || !type) {
        error = "no component \"" + typeName + "\" on \"" + path + "\"";
        return false;
    }
    const MethodEntry* method = type->fields.FindMethod(binding.method);
    if (!method) {
        error = typeName + " has no method \"" + binding.method + "\" for actions";
        return false;
    }
    std::string argError;
    // A dry run: with run false the argument is checked but the method is not called, so a null
    // self is enough. A mismatch, such as 0.5 for an int parameter, is thus reported at load
    // instead of on Invoke.
    if (!method->call(nullptr, binding.argument, false, argError)) {
        error = typeName + "." + binding.method + " " + argError;
        return false;
    }
    binding.target = c;
    // The method entry casts its untyped pointer back to the registered type, so self must convert
    // the Component first.
    binding.call = [call = method->call, self = type->self](Component& target, const Json& argument) {
        std::string ignored;
        call(self(&target), argument, true, ignored);
    };
    return true;
}

// Non-finite values become null, as JSON has no number for them. Otherwise the shortest text that
// reads back as the same float is parsed as a double.
Json FloatJson(float v) {
    if (!std::isfinite(v)) return Json();
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc()) return static_cast<double>(v);
    return std::strtod(std::string(buffer, end).c_str(), nullptr);
}

// Looks up the object's dynamic type, so a component seen through a base reference still gives its
// own name.
std::string RegisteredTypeName(const Component& c) {
    const ComponentType* t = ComponentRegistry::Global().FindByType(std::type_index(typeid(c)));
    return t ? t->name : std::string();
}

// Compares exact registered names, so a base type's name does not find a derived component. With
// several matches the first one not being destroyed wins.
Component* FindComponentByTypeName(SceneObject& object, std::string_view typeName) {
    for (const auto& c : object.Components())
        if (!c->IsBeingDestroyed() && RegisteredTypeName(*c) == typeName) return c.get();
    return nullptr;
}

// A null library means the current one; with neither, the answer is false.
bool TemplateExists(const DataLibrary* library, const std::string& name) {
    if (!library) library = DataLibrary::Current();
    return library && library->HasTemplate(name);
}

} // namespace detail
} // namespace engine
