// The headless host on a small data folder of its own: a scene that fails to build is a
// failed load, whatever made it fail.
#include <gtest/gtest.h>

#include "engine/host/HeadlessHost.h"
#include "support/TempFolder.h"

namespace {

using testing_support::WriteText;

TEST(HeadlessHostTest, LoadSceneFailsWhenTheSceneDoesNotBuild) {
    testing_support::TempFolder data;
    std::filesystem::create_directories(data / "scenes");
    WriteText(data / "scenes.json", R"({"scenes": ["good", "notJson", "badComponent", "noObjects", "missing"]})");
    WriteText(data / "scenes/good.json", R"({"objects": [{"name": "A"}]})");
    WriteText(data / "scenes/notJson.json", R"({"objects": [)");
    WriteText(data / "scenes/badComponent.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    WriteText(data / "scenes/noObjects.json", R"({"things": []})");

    engine::HeadlessHost host(data.Path().string());
    ASSERT_TRUE(host.Boot());
    const struct {
        const char* scene;
        bool loads;
    } cases[] = {{"good", true}, {"notJson", false}, {"badComponent", false}, {"noObjects", false},
                 {"missing", false}, {"notInTheList", false}};
    for (const auto& c : cases) EXPECT_EQ(host.LoadScene(c.scene), c.loads) << c.scene;
}

} // namespace
