/*
 * Binds the designer keys of the record to its members and reads a record all or nothing: the
 * caller's value changes only after the merged result has passed the projection check.
 */
#include "game/gun/RelativeTransform.h"

#include "engine/data/Fields.h"

void RelativeTransform::DeclareFields(engine::FieldSet<RelativeTransform>& f) {
    f.Add("position", &RelativeTransform::position);
    f.Add("eulerAngle", &RelativeTransform::eulerAngle);
    f.Add("scale", &RelativeTransform::scale);
    f.Add("isPerspective", &RelativeTransform::isPerspective);
    f.Add("ortoSize", &RelativeTransform::ortoSize);
}

bool ReadRelativeTransform(const engine::Json& j, RelativeTransform& out, engine::FieldReader& r) {
    // Into a copy of the current value, so that an override naming one key keeps the others.
    RelativeTransform value = out;
    if (!engine::FieldTraits<RelativeTransform>::Read(j, value, r)) return false;
    // Checked on the merged value, so an override that only sets isPerspective fails over a kept
    // ortoSize of 0. The negated comparison also refuses NaN.
    if (value.isPerspective && !(value.ortoSize > 0.0f)) {
        r.Error("ortoSize must be above 0 when isPerspective is set, got " +
                engine::detail::FloatJson(value.ortoSize).dump());
        return false;
    }
    out = value;
    return true;
}
