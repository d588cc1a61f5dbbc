// The magazine holder on the bench's carbine: the path's ends, the drop point, a magazine
// grabbed again while it slides home, loading without a refill, and the release button.
#include "BenchFixture.h"
#include "game/foundation/Rotations.h"

namespace gun_test {
namespace {

class MagazineHolderTest : public BenchFixture {
protected:
    // The handle is read through the holder on each call, so a test sees the transform the holder
    // is using at that moment, not a copy of its position.
    engine::Transform& MagHandle() { return *Holder().magazineHandleRef(); }
    glm::vec3 Point(const char* name) {
        // The name must be that of an object directly below MagazineHolder, because the result of
        // the lookup is dereferenced at once.
        return World().FindObject(std::string("Gun/Carbine/MagazineHolder/") + name)->GetTransform().Position();
    }
};

TEST_F(MagazineHolderTest, DraggedBeyondEitherEndTheHandleIsPinnedThere) {
    Down(*Holder().touchableGO());
    const glm::vec3 seat = Point("Mag_Orig");
    MoveWorld(seat, seat + glm::vec3(0, -0.4f, 0), 2);
    EXPECT_LT(glm::distance(MagHandle().Position(), Point("Mag_Max")), 1e-5f);
    // The drag starts where the handle was pinned, not where the finger went, and ends 0.2 above
    // the seat, so the upper end of the path has to stop it.
    MoveWorld(Point("Mag_Max"), seat + glm::vec3(0, 0.2f, 0), 2);
    EXPECT_LT(glm::distance(MagHandle().Position(), seat), 1e-5f);
    EXPECT_EQ(gun->CurrentMode(), GunMode::RELOADING);
    Up();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }));
}

TEST_F(MagazineHolderTest, LetGoExactlyAtTheDropPointTheMagazineReturns) {
    Down(*Holder().touchableGO());
    // The handle is set straight onto the marker, since a drag through the pointer could land a
    // rounding error to either side and the boundary itself would not be tested.
    MagHandle().SetPosition(Point("Mag_Leave"));
    EXPECT_FALSE(Holder().ableToDropMagazine()) << "the test is strictly beyond";
    Up();
    EXPECT_EQ(Holder().currentState(), MagazineHolder::State::INTERACTION) << "sliding home";
    ASSERT_TRUE(RunUntil([&] { return Holder().currentState() == MagazineHolder::State::NONE; }));
    EXPECT_EQ(events.Count("magazine out"), 0);
}

TEST_F(MagazineHolderTest, AMagazineGrabbedWhileItSlidesHomeStaysUnderTheFingerAndReloadsOnce) {
    int returned = 0;
    Holder().OnReturnReturned.Add([&] { ++returned; });
    const glm::vec3 seat = Point("Mag_Orig");
    Down(*Holder().touchableGO());
    MoveWorld(seat, seat + glm::vec3(0, -0.048f, 0), 2); // just short of the drop point
    Up(); // the slide home runs at 1 unit per second: it is 15 mm out after this frame
    const glm::vec3 caught = MagHandle().Position();
    // From 0.048 out, one frame of 1/30 second at 1 unit per second takes off 0.033 and leaves
    // about 0.0147, which clears this limit of 0.01.
    ASSERT_GT(glm::distance(caught, seat), 0.01f) << "still on its way home";
    Down(*Holder().touchableGO());
    // The 15 mm left would take a single frame at that speed, so ten frames expose a slide that
    // kept running after the grab.
    Frames(10);
    EXPECT_LT(glm::distance(MagHandle().Position(), caught), 1e-5f) << "nothing pulls it home under the finger";
    EXPECT_EQ(returned, 0);
    EXPECT_EQ(gun->CurrentMode(), GunMode::RELOADING);

    MoveWorld(caught, seat + glm::vec3(0, -0.3f, 0), 3); // now out past the drop point
    Up();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }, 300));
    // The extra frames give a second, late reload time to show up in the counts below.
    Frames(30);
    EXPECT_EQ(events.Count("magazine out"), 1);
    EXPECT_EQ(events.Count("magazine in"), 1);
    EXPECT_EQ(events.Count("reload start"), 1) << "the reload clip ran once";
    EXPECT_EQ(events.Count("reload finish"), 1);
    EXPECT_EQ(returned, 0);
}

TEST_F(MagazineHolderTest, LoadingBringsTheMagazineBackWithoutARefill) {
    RackBolt();
    ASSERT_EQ(Rounds(), 29);
    int loaded = 0;
    Holder().OnMagazineLoaded.Add([&] { ++loaded; });
    Holder().DropMagazine();
    // Loading is asked for only once the magazine has completely left, as the drop takes several
    // frames.
    ASSERT_TRUE(RunUntil([&] { return Holder().currentState() == MagazineHolder::State::LEAVED; }));
    bool done = false;
    Holder().LoadMagazine([&] { done = true; });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(Rounds(), 29);
    EXPECT_EQ(Holder().currentState(), MagazineHolder::State::NONE);
    EXPECT_EQ(Mag().Owner().Parent(), &MagHandle().Owner());
}

TEST_F(MagazineHolderTest, TheReleaseButtonIsPressedWhileTheMagazineIsHeld) {
    engine::Transform& button = World().FindObject("Gun/Carbine/MagazineHolder/MagButton")->GetTransform();
    // The resting pose has to be read before the press, because the press turns this same
    // transform.
    const glm::quat up = button.LocalRotation();
    const glm::quat down = World().FindObject("Gun/Carbine/MagazineHolder/MagBtn_Down")->GetTransform().LocalRotation();
    Down(*Holder().touchableGO());
    EXPECT_LT(AngleBetween(button.LocalRotation(), down), 0.01f) << "25 degrees is within one frame's 33";
    Up();
    EXPECT_LT(AngleBetween(button.LocalRotation(), up), 0.01f);
}

} // namespace
} // namespace gun_test
