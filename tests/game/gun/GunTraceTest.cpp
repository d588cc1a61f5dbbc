// The trace lines of the mechanisms' events: each event's name and fields, as replays write them.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GunFixture.h"
#include "engine/host/Trace.h"
#include "game/gun/BulletGate.h"

namespace gun_test {
namespace trace_test {

// Captures the trace written while a given action runs, so that a test can compare the event part
// of each line.
class MechanismTrace : public GunFixture {
protected:
    // Runs `raise` between opening and closing the trace, then reads the file back. Closing comes
    // first so that everything written is in the file.
    std::vector<std::string> Lines(const std::function<void()>& raise) {
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "bw-mechanism-trace.jsonl";
        EXPECT_TRUE(engine::Trace::Open(file.string()));
        raise();
        engine::Trace::Close();
        std::vector<std::string> lines;
        std::ifstream in(file);
        // Drops what stands before the event name: the search finds the comma in front of it and
        // one is added to skip that comma. In a line without such a comma, npos + 1 wraps to 0 and
        // the whole line is kept.
        for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(",\"event\"") + 1));
        // Closed before the removal, because Windows does not delete a file that is open this way.
        in.close();
        std::filesystem::remove(file);
        return lines;
    }
};

TEST_F(MechanismTrace, EachEventWritesItsPartAndWhatItDid) {
    World().BeginConstruction();
    engine::SceneObject& cover = World().CreateObject("Cover", model);
    auto* gate = cover.AddComponent<BulletGate>();
    gate->SetParts(&cover.GetTransform(), &cover, {0, 0, 90}, {0, 0, 0});
    World().EndConstruction();
    supply->SetCurrentBullets(30);
    // The cover and the rounds are set up beforehand, so only what happens in here reaches the
    // trace.
    const std::vector<std::string> lines = Lines([&] {
        GunEvents::CartridgesLoaded.Raise(*gun);
        GunEvents::HammerMoved.Raise(*gun, true);
        GunEvents::HammerMoved.Raise(*gun, false);
        // The gate raises its own event when it opens; the others are raised directly.
        gate->SetOpen(true);
        GunEvents::PumpStroked.Raise(*bolt, true);
        GunEvents::BoltTurned.Raise(*bolt, false);
    });
    // Comparing whole lists also checks the order and that there are no extra lines.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"("event":"cartridgesLoaded","gun":"Gun","magazine":30})",
                         R"("event":"hammer","gun":"Gun","cocked":true})",
                         R"("event":"hammer","gun":"Gun","cocked":false})",
                         R"("event":"gate","gate":"Gun/Carbine/Cover","open":true})",
                         R"("event":"pump","bolt":"Gun/Carbine/BoltCarrier","atRear":true})",
                         R"("event":"boltTurn","bolt":"Gun/Carbine/BoltCarrier","up":false})",
                     }));
}

} // namespace trace_test
} // namespace gun_test
