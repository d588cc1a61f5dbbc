// Designer fields: how a component type declares the fields that scene and template files set.
//
//   class Spinner : public engine::Component {
//   public:
//       static void DeclareFields(engine::FieldSet<Spinner>& f) {
//           f.Add("speed", &Spinner::speed);
//           f.Add("_target", &Spinner::_target);
//       }
//   private:
//       float speed = 1.0f;
//       engine::Handle<engine::Transform> _target;
//   };
//
// Supported field types: bool, integers, float, double, std::string, enumerations with
// BW_ENUM_NAMES, glm::vec2/3/4, glm::quat (Euler degrees), Color, std::vector of any of
// these, Handle<SceneObject | Transform | a component | an interface> (a path from the
// file's root, optionally "path:TypeName"), std::shared_ptr<R> for resources by name,
// TemplateRef (a template by name) and plain records that declare their own fields.
// A derived type takes its base's fields with f.Inherit<Base>().
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/Json.h"
#include "engine/data/FieldsFwd.h"
#include "engine/data/LoadReport.h"
#include "engine/math/Color.h"
#include "engine/math/Euler.h"

namespace engine {

class DataLibrary;
class SceneObject;
class Transform;

// Resources by name (materials, meshes, clips, sounds...): each module installs a loader for its type.
template <typename R>
class Resources {
public:
    using Loader = std::function<std::shared_ptr<R>(const std::string& name, std::string& error)>;
    static void SetLoader(std::string kind, Loader loader) {
        State().kind = std::move(kind);
        State().loader = std::move(loader);
        State().cache.clear();
    }
    static bool HasLoader() { return static_cast<bool>(State().loader); }
    static const std::string& Kind() { return State().kind; }
    // The named resource, loaded once and shared; empty (with `error` set) when there is none.
    static std::shared_ptr<R> Find(const std::string& name, std::string* error = nullptr) {
        auto& s = State();
        for (auto& [n, r] : s.cache)
            if (n == name) return r;
        std::string err;
        std::shared_ptr<R> r;
        if (s.loader)
            r = s.loader(name, err);
        else
            err = "no " + s.kind + " loader is installed";
        if (r) s.cache.emplace_back(name, r);
        if (!r && error) *error = err.empty() ? "unknown " + s.kind + " \"" + name + "\"" : err;
        return r;
    }
    static void ClearCache() { State().cache.clear(); }

private:
    struct StateT {
        std::string kind = "resource";
        Loader loader;
        std::vector<std::pair<std::string, std::shared_ptr<R>>> cache;
    };
    static StateT& State() {
        static StateT s;
        return s;
    }
};

// Resolves "Root/Child" paths within the objects built from one file (or one template instance).
class ReferenceScope {
public:
    void AddRoot(std::string nameInFile, SceneObject* object);
    SceneObject* Find(std::string_view path) const;

private:
    std::vector<std::pair<std::string, Handle<SceneObject>>> roots_;
};

// Reading context: where we are (for messages) and the references waiting for the whole file.
class FieldReader {
public:
    FieldReader(LoadReport& report, std::string file, const DataLibrary* library)
        : report_(report), file_(std::move(file)), library_(library) {}

    // The position messages name: the object's path in the file and the field being read.
    const std::string& ObjectPath() const { return objectPath_; }
    const std::string& Field() const { return field_; }

    // Moves the reader's position for as long as it lives, then puts the previous one back,
    // also when a read throws:
    //   FieldReader::Location at(r, r.Field() + "[" + std::to_string(i) + "]");
    class Location {
    public:
        Location(FieldReader& reader, std::string field) : Location(reader, reader.objectPath_, std::move(field)) {}
        Location(FieldReader& reader, std::string objectPath, std::string field)
            : reader_(reader), savedPath_(std::exchange(reader.objectPath_, std::move(objectPath))),
              savedField_(std::exchange(reader.field_, std::move(field))) {}
        ~Location() {
            reader_.objectPath_ = std::move(savedPath_);
            reader_.field_ = std::move(savedField_);
        }
        Location(const Location&) = delete;
        Location& operator=(const Location&) = delete;

    private:
        FieldReader& reader_;
        std::string savedPath_, savedField_;
    };

    void Error(const std::string& message) { report_.Add(file_, objectPath_, field_, message); }
    const std::string& File() const { return file_; }
    const DataLibrary* Library() const { return library_; }
    LoadReport& Report() { return report_; }

    using Fixup = std::function<void(const ReferenceScope&, FieldReader&)>;
    // Runs `fixup` once every object of the file exists, with this position restored for messages.
    void Defer(Fixup fixup) { fixups_.push_back({objectPath_, field_, std::move(fixup)}); }
    void RunFixups(const ReferenceScope& scope);

    // Puts `fresh` in place of `out`, keeping the old value alive until the fix-ups have run: a
    // field read twice (two overrides of it) still has fix-ups pointing into the first value.
    // Readers that store deferred targets inside a container replace it through here.
    template <typename V>
    void Replace(V& out, V fresh) {
        if (!fixups_.empty()) superseded_.push_back(std::make_shared<V>(std::move(out)));
        out = std::move(fresh);
    }

private:
    struct Pending {
        std::string objectPath, field;
        Fixup fixup;
    };
    LoadReport& report_;
    std::string file_;
    const DataLibrary* library_;
    std::string objectPath_, field_;
    std::vector<Pending> fixups_;
    std::vector<std::shared_ptr<void>> superseded_; // values replaced while fix-ups into them wait
};

namespace detail {
// A float as the JSON number with the same shortest decimal form (0.4f writes 0.4, not 0.4000000059604645).
Json FloatJson(float v);
// The registered name of a component's type, or "" when unregistered.
std::string RegisteredTypeName(const Component& c);
Component* FindComponentByTypeName(SceneObject& object, std::string_view typeName);
bool TemplateExists(const DataLibrary* library, const std::string& name);
} // namespace detail

template <typename F, typename = void>
struct FieldTraits; // specialised below for each supported type

class FieldList;

template <typename T>
class FieldSet {
public:
    explicit FieldSet(FieldList& list) : list_(list) {}

    template <typename F, typename C>
        requires std::is_base_of_v<C, T>
    void Add(std::string name, F C::*member);
    // A field read by custom code (for setters with side effects or derived values).
    void AddCustom(std::string name, std::function<bool(T&, const Json&, FieldReader&)> read);
    // A read-only property that replay probes and traces can query by name.
    void AddProperty(std::string name, std::function<Json(const T&)> get);
    // A method that designer action lists (button clicks and the like) may call by name.
    // Methods take no argument, or one bool, int, float or string given in the data.
    template <typename C>
        requires std::is_base_of_v<C, T>
    void AddMethod(std::string name, void (C::*method)());
    template <typename C, typename A>
        requires std::is_base_of_v<C, T>
    void AddMethod(std::string name, void (C::*method)(A));
    // Takes every field that Base declares.
    template <typename Base>
        requires std::is_base_of_v<Base, T>
    void Inherit();

private:
    FieldList& list_;
};

struct FieldEntry {
    std::string name;
    std::function<bool(void* self, const Json& value, FieldReader& reader)> read; // empty for read-only properties
    std::function<Json(const void* self)> write;                                  // empty when not readable
};

template <typename F>
concept WritableField = requires(const F& v) {
    { FieldTraits<F>::Write(v) } -> std::convertible_to<Json>;
};

// A callable method: `call` checks the argument against the method's parameter (error set, false) and,
// when `run` is true, calls it.
struct MethodEntry {
    std::string name;
    std::function<bool(void* self, const Json& argument, bool run, std::string& error)> call;
};

class FieldList {
public:
    const FieldEntry* Find(std::string_view name) const {
        for (const auto& e : entries)
            if (e.name == name) return &e;
        return nullptr;
    }
    const MethodEntry* FindMethod(std::string_view name) const {
        for (const auto& m : methods)
            if (m.name == name) return &m;
        return nullptr;
    }
    std::vector<FieldEntry> entries;
    std::vector<MethodEntry> methods;
};

template <typename T>
template <typename F, typename C>
    requires std::is_base_of_v<C, T>
void FieldSet<T>::Add(std::string name, F C::*member) {
    FieldEntry e{std::move(name),
                 [member](void* self, const Json& j, FieldReader& r) {
                     return FieldTraits<F>::Read(j, static_cast<T*>(self)->*member, r);
                 },
                 {}};
    if constexpr (WritableField<F>)
        e.write = [member](const void* self) { return Json(FieldTraits<F>::Write(static_cast<const T*>(self)->*member)); };
    list_.entries.push_back(std::move(e));
}

template <typename T>
void FieldSet<T>::AddProperty(std::string name, std::function<Json(const T&)> get) {
    list_.entries.push_back(
        {std::move(name), {}, [get = std::move(get)](const void* self) { return get(*static_cast<const T*>(self)); }});
}

template <typename T>
void FieldSet<T>::AddCustom(std::string name, std::function<bool(T&, const Json&, FieldReader&)> read) {
    list_.entries.push_back({std::move(name),
                             [read = std::move(read)](void* self, const Json& j, FieldReader& r) {
                                 return read(*static_cast<T*>(self), j, r);
                             },
                             {}});
}

template <typename T>
template <typename C>
    requires std::is_base_of_v<C, T>
void FieldSet<T>::AddMethod(std::string name, void (C::*method)()) {
    list_.methods.push_back({std::move(name), [method](void* self, const Json& arg, bool run, std::string& error) {
                                 if (!arg.is_null()) {
                                     error = "takes no argument";
                                     return false;
                                 }
                                 if (run) (static_cast<T*>(self)->*method)();
                                 return true;
                             }});
}

template <typename T>
template <typename C, typename A>
    requires std::is_base_of_v<C, T>
void FieldSet<T>::AddMethod(std::string name, void (C::*method)(A)) {
    using Arg = std::remove_cvref_t<A>;
    static_assert(std::is_same_v<Arg, bool> || std::is_same_v<Arg, int> || std::is_same_v<Arg, float> ||
                      std::is_same_v<Arg, std::string>,
                  "action methods take a bool, int, float or string");
    list_.methods.push_back({std::move(name), [method](void* self, const Json& arg, bool run, std::string& error) {
                                 Arg value{};
                                 if constexpr (std::is_same_v<Arg, bool>) {
                                     if (!arg.is_boolean()) return error = "needs true or false", false;
                                     value = arg.get<bool>();
                                 } else if constexpr (std::is_same_v<Arg, int> || std::is_same_v<Arg, float>) {
                                     const NumberFit fit = FitNumber(arg, value);
                                     if (fit == NumberFit::NotANumber || fit == NumberFit::NotWhole)
                                         return error = std::is_same_v<Arg, int> ? "needs a whole number" : "needs a number", false;
                                     if (fit != NumberFit::Fits) return error = NumberFitMessage<Arg>(fit, arg), false;
                                 } else {
                                     if (!arg.is_string()) return error = "needs a string", false;
                                     value = arg.get<std::string>();
                                 }
                                 if (run) (static_cast<T*>(self)->*method)(value);
                                 return true;
                             }});
}

template <typename T>
template <typename Base>
    requires std::is_base_of_v<Base, T>
void FieldSet<T>::Inherit() {
    FieldList base;
    FieldSet<Base> set(base);
    Base::DeclareFields(set);
    for (auto& e : base.entries) {
        FieldEntry derived{e.name, {}, {}};
        if (e.read)
            derived.read = [read = e.read](void* self, const Json& j, FieldReader& r) {
                Base* asBase = static_cast<T*>(self);
                return read(asBase, j, r);
            };
        if (e.write)
            derived.write = [write = e.write](const void* self) {
                const Base* asBase = static_cast<const T*>(self);
                return write(asBase);
            };
        list_.entries.push_back(std::move(derived));
    }
    for (auto& m : base.methods) {
        list_.methods.push_back({m.name, [call = m.call](void* self, const Json& arg, bool run, std::string& error) {
                                     Base* asBase = static_cast<T*>(self);
                                     return call(asBase, arg, run, error);
                                 }});
    }
}

// ---------------------------------------------------------------- traits

template <typename T>
concept HasDeclareFields = requires(FieldSet<T>& f) { T::DeclareFields(f); };

template <>
struct FieldTraits<bool> {
    static bool Read(const Json& j, bool& out, FieldReader& r) {
        if (!j.is_boolean()) {
            r.Error("expected true or false, got " + detail::JsonKind(j));
            return false;
        }
        out = j.get<bool>();
        return true;
    }
    static Json Write(bool v) { return v; }
};

template <typename N>
struct FieldTraits<N, std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, bool>>> {
    static bool Read(const Json& j, N& out, FieldReader& r) {
        std::string error;
        if (ReadNumber(j, out, error)) return true;
        r.Error(error);
        return false;
    }
    static Json Write(N v) {
        if constexpr (std::is_same_v<N, float>) return detail::FloatJson(v);
        else return v;
    }
};

template <>
struct FieldTraits<std::string> {
    static bool Read(const Json& j, std::string& out, FieldReader& r) {
        if (!j.is_string()) {
            r.Error("expected a string, got " + detail::JsonKind(j));
            return false;
        }
        out = j.get<std::string>();
        return true;
    }
    static Json Write(const std::string& v) { return v; }
};

template <NamedEnum E>
struct FieldTraits<E> {
    static bool Read(const Json& j, E& out, FieldReader& r) {
        std::string expected;
        for (const auto& [name, v] : EnumNames<E>::entries) expected += (expected.empty() ? "" : ", ") + std::string(name);
        if (!j.is_string()) {
            r.Error("expected a member name of " + std::string(EnumNames<E>::typeName) + " (" + expected + "), got " +
                    detail::JsonKind(j));
            return false;
        }
        const std::string s = j.get<std::string>();
        for (const auto& [name, v] : EnumNames<E>::entries) {
            if (name == s) {
                out = v;
                return true;
            }
        }
        r.Error("unknown member \"" + s + "\" of " + std::string(EnumNames<E>::typeName) + " (expected one of " +
                expected + ")");
        return false;
    }
    static Json Write(E v) { return std::string(EnumToString(v)); }
};

namespace detail {
template <int N>
bool ReadFloats(const Json& j, float* out, FieldReader& r) {
    if (!j.is_array() || j.size() != N) {
        r.Error("expected an array of " + std::to_string(N) + " numbers, got " + JsonKind(j));
        return false;
    }
    for (int i = 0; i < N; ++i) {
        const NumberFit fit = FitNumber(j[i], out[i]);
        if (fit == NumberFit::NotANumber) {
            r.Error("element " + std::to_string(i) + " must be a number, got " + JsonKind(j[i]));
            return false;
        }
        if (fit != NumberFit::Fits) {
            r.Error("element " + std::to_string(i) + ": " + NumberFitMessage<float>(fit, j[i]));
            return false;
        }
    }
    return true;
}
} // namespace detail

template <int N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
    static bool Read(const Json& j, glm::vec<N, float, glm::defaultp>& out, FieldReader& r) {
        float v[N];
        if (!detail::ReadFloats<N>(j, v, r)) return false;
        for (int i = 0; i < N; ++i) out[i] = v[i];
        return true;
    }
    static Json Write(const glm::vec<N, float, glm::defaultp>& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(detail::FloatJson(v[i]));
        return a;
    }
};

template <>
struct FieldTraits<glm::quat> {
    static bool Read(const Json& j, glm::quat& out, FieldReader& r) {
        float v[3];
        if (!detail::ReadFloats<3>(j, v, r)) return false;
        out = EulerToQuat({v[0], v[1], v[2]});
        return true;
    }
    static Json Write(const glm::quat& q) {
        const glm::vec3 e = QuatToEuler(q);
        return Json::array({detail::FloatJson(e.x), detail::FloatJson(e.y), detail::FloatJson(e.z)});
    }
};

template <>
struct FieldTraits<Color> {
    static bool Read(const Json& j, Color& out, FieldReader& r);
    static Json Write(const Color& c) {
        return Json::array({detail::FloatJson(c.r), detail::FloatJson(c.g), detail::FloatJson(c.b), detail::FloatJson(c.a)});
    }
};

template <typename F>
struct FieldTraits<std::vector<F>> {
    static bool Read(const Json& j, std::vector<F>& out, FieldReader& r) {
        if (!j.is_array()) {
            r.Error("expected a list, got " + detail::JsonKind(j));
            return false;
        }
        std::vector<F> items(j.size());
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldReader::Location at(r, r.Field() + "[" + std::to_string(i) + "]");
            ok = FieldTraits<F>::Read(j[i], items[i], r) && ok;
        }
        // Deferred references write into the elements later: the buffer moves into `out` as it is.
        r.Replace(out, std::move(items));
        return ok;
    }
    static Json Write(const std::vector<F>& v)
        requires WritableField<F>
    {
        Json a = Json::array();
        for (const auto& item : v) a.push_back(FieldTraits<F>::Write(item));
        return a;
    }
};

template <typename T>
struct FieldTraits<Handle<T>> {
    static bool Read(const Json& j, Handle<T>& out, FieldReader& r) {
        if (j.is_null()) {
            out.Reset();
            return true;
        }
        if (!j.is_string()) {
            r.Error("expected a path string or null, got " + detail::JsonKind(j));
            return false;
        }
        std::string text = j.get<std::string>();
        Handle<T>* target = &out;
        r.Defer([target, text](const ReferenceScope& scope, FieldReader& rr) { Resolve(*target, text, scope, rr); });
        return true;
    }

    static void Resolve(Handle<T>& out, const std::string& text, const ReferenceScope& scope, FieldReader& r) {
        const auto colon = text.find(':');
        const std::string path = text.substr(0, colon);
        const std::string typeName = colon == std::string::npos ? std::string() : text.substr(colon + 1);
        SceneObject* object = scope.Find(path);
        if (!object) {
            r.Error("no object at \"" + path + "\"");
            return;
        }
        if constexpr (std::is_same_v<T, SceneObject>) {
            out = object;
        } else if constexpr (std::is_same_v<T, Transform>) {
            out = &ObjectTransform(*object);
        } else {
            T* found = nullptr;
            if (!typeName.empty()) {
                Component* c = detail::FindComponentByTypeName(*object, typeName);
                if (!c) {
                    r.Error("no component \"" + typeName + "\" on \"" + path + "\"");
                    return;
                }
                found = dynamic_cast<T*>(c);
                if (!found) {
                    r.Error("component \"" + typeName + "\" on \"" + path + "\" is not of the field's type");
                    return;
                }
            } else {
                found = FindOn(*object);
                if (!found) {
                    r.Error("\"" + path + "\" has no component of the field's type");
                    return;
                }
            }
            out = found;
        }
    }

    // The target's object path (with ":Type" for components), or null when it is gone.
    static Json Write(const Handle<T>& h);

private:
    static Transform& ObjectTransform(SceneObject& o);
    static T* FindOn(SceneObject& o);
};

template <typename R>
struct FieldTraits<std::shared_ptr<R>> {
    static bool Read(const Json& j, std::shared_ptr<R>& out, FieldReader& r) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) {
            r.Error("expected a " + Resources<R>::Kind() + " name, got " + detail::JsonKind(j));
            return false;
        }
        std::string error;
        out = Resources<R>::Find(j.get<std::string>(), &error);
        if (!out) {
            r.Error(error);
            return false;
        }
        return true;
    }
};

template <>
struct FieldTraits<TemplateRef> {
    static bool Read(const Json& j, TemplateRef& out, FieldReader& r) {
        if (j.is_null()) {
            out.name.clear();
            return true;
        }
        if (!j.is_string()) {
            r.Error("expected a template name, got " + detail::JsonKind(j));
            return false;
        }
        out.name = j.get<std::string>();
        if (!detail::TemplateExists(r.Library(), out.name)) {
            r.Error("unknown template \"" + out.name + "\"");
            return false;
        }
        return true;
    }
    static Json Write(const TemplateRef& t) { return t.Empty() ? Json() : Json(t.name); }
};

// A designer-bound list of calls ("on click: Panel:MenuPanel.Show"), plus listeners added in code.
//   "onClick": [ {"target": "Canvas/Menu:MenuPanel", "method": "Show"},
//                {"target": "Canvas/Volume:Slider", "method": "SetValue", "argument": 0.5} ]
class ActionList {
public:
    struct Binding {
        Handle<Component> target;
        std::string method;
        Json argument;
        std::function<void(Component&, const Json&)> call;
    };
    // Calls every bound method whose target still exists, then every listener. Exceptions are
    // logged with the target's path; the rest still run.
    void Invoke();
    EventToken AddListener(std::function<void()> listener) {
        if (!listeners_) listeners_ = std::make_shared<Event<>>();
        return listeners_->Add(std::move(listener));
    }
    void RemoveListener(EventToken token) {
        if (listeners_) listeners_->Remove(token);
    }
    void RemoveAllListeners() {
        if (listeners_) listeners_->Clear();
    }
    std::vector<Binding>& Bindings() { return bindings_; }
    const std::vector<Binding>& Bindings() const { return bindings_; }
    std::size_t BindingCount() const { return bindings_.size(); }

    // Moving takes the bindings and the listeners (their tokens stay valid); copying is not allowed.
    ActionList() = default;
    ActionList(ActionList&&) noexcept = default;
    ActionList& operator=(ActionList&&) noexcept = default;
    ActionList(const ActionList&) = delete;
    ActionList& operator=(const ActionList&) = delete;

private:
    std::vector<Binding> bindings_;
    // On the heap so that a move carries it along; Invoke holds it while raising, so a listener
    // may move or reassign the list.
    std::shared_ptr<Event<>> listeners_;
};

namespace detail {
// Binds `binding` to `method` on the component at `text` ("path:Type"); false with an error.
bool BindAction(ActionList::Binding& binding, const std::string& text, const ReferenceScope& scope, std::string& error);
} // namespace detail

template <>
struct FieldTraits<ActionList> {
    static bool Read(const Json& j, ActionList& out, FieldReader& r);
};

// Plain records (value types in designer lists) that declare their own fields.
template <typename S>
    requires(HasDeclareFields<S> && !std::is_base_of_v<Component, S>)
struct FieldTraits<S> {
    static bool Read(const Json& j, S& out, FieldReader& r) {
        if (!j.is_object()) {
            r.Error("expected an object, got " + detail::JsonKind(j));
            return false;
        }
        static const FieldList fields = [] {
            FieldList list;
            FieldSet<S> set(list);
            S::DeclareFields(set);
            return list;
        }();
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            FieldReader::Location at(r, r.Field() + "." + it.key());
            const FieldEntry* e = fields.Find(it.key());
            if (!e) {
                r.Error("unknown field");
                ok = false;
                continue;
            }
            ok = e->read(&out, it.value(), r) && ok;
        }
        return ok;
    }
};

} // namespace engine

// Handle resolution needs the full SceneObject; it is defined here so Fields.h users get it.
#include "engine/core/SceneObject.h"

namespace engine {
template <typename T>
Transform& FieldTraits<Handle<T>>::ObjectTransform(SceneObject& o) {
    return o.GetTransform();
}
template <typename T>
T* FieldTraits<Handle<T>>::FindOn(SceneObject& o) {
    return o.GetComponent<T>();
}
template <typename T>
Json FieldTraits<Handle<T>>::Write(const Handle<T>& h) {
    T* t = h.Get();
    if (!t) return Json();
    if constexpr (std::is_same_v<T, SceneObject>) {
        return t->Path();
    } else if constexpr (std::is_same_v<T, Transform>) {
        return t->Owner().Path();
    } else {
        const Component* c = dynamic_cast<const Component*>(t);
        if (!c) return Json();
        const std::string type = detail::RegisteredTypeName(*c);
        return type.empty() ? c->Path() : c->Path() + ":" + type;
    }
}
} // namespace engine
