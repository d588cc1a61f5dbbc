// Reads designer fields into a component the way a scene or template file does: each key
// through the reader its type declares, then the deferred work (references, checks that need
// the whole file) against the file's root objects. Returns every problem as "field: message".
//
//   auto problems = testing_support::ReadDesignerFields(*stock, engine::Json::parse(R"({"max": 1})"));
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"

namespace testing_support {

template <typename T>
std::vector<std::string> ReadDesignerFields(T& component, const engine::Json& fields,
                                            const std::vector<engine::SceneObject*>& roots = {}) {
    engine::FieldList list;
    engine::FieldSet<T> set(list);
    T::DeclareFields(set);
    engine::LoadReport report;
    engine::FieldReader reader(report, "test.json", nullptr);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        engine::FieldReader::Location at(reader, component.Owner().Path(), it.key());
        const engine::FieldEntry* field = list.Find(it.key());
        if (!field || !field->read) {
            ADD_FAILURE() << "no designer field " << it.key();
            continue;
        }
        field->read(&component, it.value(), reader);
    }
    engine::ReferenceScope scope;
    for (engine::SceneObject* root : roots) scope.AddRoot(root->Name(), root);
    reader.RunFixups(scope);
    std::vector<std::string> problems;
    for (const auto& issue : report.Issues()) problems.push_back(issue.field + ": " + issue.message);
    return problems;
}

} // namespace testing_support
