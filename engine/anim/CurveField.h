// Lets components declare designer fields of type Curve (include this beside
// engine/data/Fields.h in the component's file):
//
//   static void DeclareFields(engine::FieldSet<AutoInspector>& f) { f.Add("inspectCurve", &AutoInspector::inspectCurve); }
//
// The JSON value is a list of keys as in a clip curve of one channel:
//   "inspectCurve": [[0, 0.3], { "t": 0.5, "v": 1, "in": 0, "out": 0 }, [1, 0.3]]
#pragma once

#include <string>

#include "engine/anim/ClipLoader.h"
#include "engine/anim/Curve.h"
#include "engine/data/Fields.h"

namespace engine {

template <>
struct FieldTraits<Curve> {
    static bool Read(const Json& j, Curve& out, FieldReader& r) {
        std::string error;
        if (ReadCurve(j, out, error)) return true;
        r.Error("curve keys" + (error.rfind("[", 0) == 0 ? error : ": " + error));
        return false;
    }
};

} // namespace engine
