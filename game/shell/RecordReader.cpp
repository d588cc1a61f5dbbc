/*
 * Parses a record's colour field with the engine's own field reader, so the caller's colour
 * changes only when the parse succeeds.
 */
#include "game/shell/RecordReader.h"

#include "engine/data/Fields.h"

void RecordReader::Color(const std::string& field, engine::Color& out) {
    if (const auto* j = Find(field)) {
        engine::FieldReader colour(report_, file_, nullptr);
        engine::FieldReader::Location at(colour, path_, prefix_ + field);
        engine::Color read;
        if (engine::FieldTraits<engine::Color>::Read(*j, read, colour)) out = read;
    }
}
