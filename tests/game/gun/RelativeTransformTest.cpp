// RelativeTransform as a designer record: an override changes only the keys it names, and an
// orthographic aim needs a size above 0.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data/Fields.h"
#include "game/gun/RelativeTransform.h"

namespace gun_test {
namespace {

// Runs a table of JSON records through ReadRelativeTransform, each into a fresh RelativeTransform
// whose rotation and scale were set beforehand. An accepted row must leave those two as they were;
// a refused row must report its one message and change nothing. A new accepted row therefore must
// not name eulerAngle or scale.
struct RecordCase {
    const char* json;
    bool accepted;
    const char* problem; // the message when refused
};

TEST(RelativeTransformRecord, OverridesKeepTheOtherKeysAndAnOrthographicAimNeedsASize) {
    const RecordCase cases[] = {
        {R"({"position": [0.1, -0.2, 0.3]})", true, ""},
        {R"({"isPerspective": true, "ortoSize": 0.25})", true, ""},
        {R"({"isPerspective": true})", false, "ortoSize must be above 0 when isPerspective is set, got 0.0"},
        {R"({"isPerspective": true, "ortoSize": -1})", false, "ortoSize must be above 0 when isPerspective is set, got -1.0"},
        {R"({"ortoSize": 0})", true, ""}, // unused while perspective
        {R"({"scael": [1, 1, 1]})", false, "unknown field"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.json);
        RelativeTransform value;
        // Set before the copy is taken, so a reader that reset the keys a record leaves out would
        // differ from before.
        value.eulerAngle = {0, 90, 0};
        value.scale = glm::vec3(2.0f);
        const RelativeTransform before = value;
        engine::LoadReport report;
        engine::FieldReader reader(report, "test.json", nullptr);
        EXPECT_EQ(ReadRelativeTransform(engine::Json::parse(c.json), value, reader), c.accepted);
        std::vector<std::string> problems;
        for (const auto& issue : report.Issues()) problems.push_back(issue.message);
        if (c.accepted) {
            EXPECT_TRUE(problems.empty());
            EXPECT_EQ(value.eulerAngle, before.eulerAngle) << "a key the override leaves out keeps its value";
            EXPECT_EQ(value.scale, before.scale);
            // The search looks for the key in the JSON text itself, so a new accepted row that
            // names position has to use these same three numbers.
            if (std::string(c.json).find("position") != std::string::npos) {
                EXPECT_EQ(value.position, glm::vec3(0.1f, -0.2f, 0.3f));
            }
        } else {
            // The whole list is compared, so a second message for the same record fails as well.
            EXPECT_EQ(problems, std::vector<std::string>{c.problem});
            EXPECT_EQ(value.position, before.position) << "a refused record changes nothing";
            // Two refused rows name isPerspective as true, which catches a reader that stores keys
            // before it has checked the record.
            EXPECT_EQ(value.isPerspective, before.isPerspective);
        }
    }
}

} // namespace
} // namespace gun_test
