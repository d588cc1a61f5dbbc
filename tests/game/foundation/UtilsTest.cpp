/*
 * Checks small helper functions for directions, angles, names, vectors and containers against
 * results that can be worked out by hand. Several tests walk a table of cases and add the input to
 * the failure text. The tests share no state: those that need transforms or scene objects build a
 * world of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/World.h"
#include "engine/math/Euler.h"
#include "game/foundation/CommonExtension.h"
#include "game/foundation/ExtensionsUtils.h"
#include "game/foundation/Utils.h"

namespace {

void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

TEST(UtilsTest, WorldDirectionsFollowTheTransformsAxes) {
    engine::World world;
    engine::Transform& t = world.CreateObject("Part").GetTransform();
    // Turned about all three axes, so a helper that answered with the world's fixed axes would not
    // pass.
    t.SetEulerAngles({10, 90, 30});
    ExpectVec(Utils::GetWorldDirection(TransformDirection::UP, t), t.Up());
    ExpectVec(Utils::GetWorldDirection(TransformDirection::FORWARD, t), t.Forward());
    ExpectVec(Utils::GetWorldDirection(TransformDirection::RIGHT, t), t.Right());
    const std::pair<TransformDirection, TransformDirection> opposites[] = {
        {TransformDirection::LEFT, TransformDirection::RIGHT},
        {TransformDirection::DOWN, TransformDirection::UP},
        {TransformDirection::BACKWARD, TransformDirection::FORWARD},
    };
    for (const auto& [a, b] : opposites)
        ExpectVec(Utils::GetWorldDirection(a, t), -Utils::GetWorldDirection(b, t));

    try {
        // One past the six named directions; it has to throw rather than return some vector.
        Utils::GetWorldDirection(static_cast<TransformDirection>(6), t);
        FAIL() << "no error for a seventh direction";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Direction Provided is doesn't  exist");
    }
}

TEST(UtilsTest, AnglesComeIntoZeroToThreeSixty) {
    // Whole turns are added or removed until the angle fits: -725 + 3 * 360 = 355. The upper end
    // is excluded, so 720 gives 0 and not 360.
    const std::pair<float, float> cases[] = {{-30, 330}, {720, 0}, {-360, 0}, {0, 0}, {370, 10}, {-725, 355}};
    for (const auto& [in, out] : cases) {
        const float got = Utils::ConvertToZeroToThreeSixty(in);
        EXPECT_FLOAT_EQ(got, out) << in;
        // A remainder of -360 by 360 can come out as -0.0, which compares equal to 0, so the sign
        // bit is checked separately.
        EXPECT_FALSE(std::signbit(got)) << in;
    }
}

TEST(UtilsTest, PitchAndYawOfADirection) {
    const struct {
        glm::vec3 direction;
        // In degrees. Pitch comes first and is negative looking up, so (0, 1, 1) gives -45. Yaw
        // runs from +z towards +x and stays in 0 to 360, so (-1, 0, 0) gives 270 rather than -90.
        glm::vec2 pitchYaw;
    } cases[] = {
        {{0, 0, 1}, {0, 0}},     {{1, 0, 0}, {0, 90}},   {{0, 1, 1}, {-45, 0}},
        {{-1, 0, 0}, {0, 270}},  {{0, 0, -1}, {0, 180}}, {{1, -1, 0}, {45, 90}},
    };
    for (const auto& c : cases) {
        const glm::vec2 got = Utils::DirectionToPitchAndYaw(c.direction);
        EXPECT_NEAR(got.x, c.pitchYaw.x, 1e-3f) << c.direction.x << "," << c.direction.y << "," << c.direction.z;
        EXPECT_NEAR(got.y, c.pitchYaw.y, 1e-3f) << c.direction.x << "," << c.direction.y << "," << c.direction.z;
    }
}

TEST(UtilsTest, UniqueIdDropsTheRootAndFullPathKeepsIt) {
    engine::World world;
    engine::SceneObject& gun = world.CreateObject("Gun");
    engine::SceneObject& body = world.CreateObject("Body", &gun);
    engine::SceneObject& barrel = world.CreateObject("Barrel", &body);
    EXPECT_EQ(Utils::GetUniqueID(barrel), "Body/Barrel");
    // A root has no path left once it is dropped, so its own name is used.
    EXPECT_EQ(Utils::GetUniqueID(gun), "Gun");
    EXPECT_EQ(ExtensionsUtils::GetFullPath(barrel.GetTransform()), "Gun/Body/Barrel");
    // Not a scene object: for a type like this the id is just what Name() returns, with no
    // hierarchy involved.
    struct Material {
        std::string Name() const { return "GunMetal"; }
    };
    EXPECT_EQ(Utils::GetUniqueID(Material{}), "GunMetal");
}

TEST(UtilsTest, NaNComponentsFallBackToThePreviousVector) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Utils::NaNSafeVector2({nan, 2}, {7, 8}), glm::vec2(7, 2));
    EXPECT_EQ(Utils::NaNSafeVector2({1, nan}, {7, 8}), glm::vec2(1, 8));
    EXPECT_EQ(Utils::NaNSafeVector2({1, 2}, {7, 8}), glm::vec2(1, 2));
}

TEST(UtilsTest, SegmentClampKeepsPointsOnTheSegmentAndRejectsOthers) {
    const glm::vec3 p1(0, 0, 0), p2(0, 0, 2);
    const struct {
        const char* what;
        glm::vec3 c;
        // Empty means the point was rejected, which differs from being clamped to an end. A point
        // 0.001 off the line is accepted and comes back as it was, not moved onto the line; one
        // 0.5 off is rejected.
        std::optional<glm::vec3> expected;
    } cases[] = {
        {"at the first end", {0, 0, 0}, glm::vec3(0, 0, 0)},
        {"at the second end", {0, 0, 2}, glm::vec3(0, 0, 2)},
        {"between", {0, 0, 1.2f}, glm::vec3(0, 0, 1.2f)},
        {"beyond the second end", {0, 0, 3}, glm::vec3(0, 0, 2)},
        {"before the first end", {0, 0, -0.5f}, glm::vec3(0, 0, 0)},
        {"slightly off the line, between", {0.001f, 0, 1}, glm::vec3(0.001f, 0, 1)},
        {"off the line", {0.5f, 0, 1}, std::nullopt},
        {"off the line beyond an end", {1, 0, 3}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = Utils::VecClamp(c.c, p1, p2, 1.0f);
        // Must stay an ASSERT: both optionals are read below, and only equal has_value() results
        // make that valid.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) ExpectVec(*got, *c.expected);
    }
    // Ends given the other way round clamp to the same ends.
    ExpectVec(*Utils::VecClamp({0, 0, 3}, p2, p1, 1.0f), p2);
    ExpectVec(*Utils::VecClamp({0, 0, -1}, p2, p1, 1.0f), p1);
}

TEST(ExtensionsUtilsTest, MinimumIsTheEarliestSmallestAndNothingQualifiesGivesTheDefault) {
    const std::vector<float> values = {3, 1, 1, 2};
    auto self = [](float v) { return v; };
    // The 1 appears at indices 1 and 2; a later equal value does not replace the earlier one.
    EXPECT_EQ(ExtensionsUtils::FindMinIndex(values, self), 1u);
    EXPECT_EQ(ExtensionsUtils::FindMin(values, self), 1.0f);

    const std::vector<float> none;
    // 0 is also a valid index, so a caller has to tell an empty list apart by itself.
    EXPECT_EQ(ExtensionsUtils::FindMinIndex(none, self), 0u);
    // Neither value is below the largest float, so nothing qualifies and the default 0 comes back,
    // although the value at index 1 is the smaller.
    const std::vector<float> huge = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()};
    EXPECT_EQ(ExtensionsUtils::FindMinIndex(huge, self), 0u);

    int a = 5, b = 2;
    const std::vector<int*> pointers = {&a, &b};
    // The selector gives the number to compare, but the element itself is returned, here the
    // pointer to 2.
    EXPECT_EQ(ExtensionsUtils::FindMin(pointers, [](int* p) { return *p; }), &b);
    EXPECT_EQ(ExtensionsUtils::FindMin(std::vector<int*>{}, [](int* p) { return *p; }), nullptr);
}

TEST(CommonExtensionTest, AddOrUpdateAndGetOrDefault) {
    std::map<std::string, int> counters;
    CommonExtension::AddOrUpdate(counters, "shots", 1);
    // The second call replaces the value and does not add to it: 4, not 5.
    CommonExtension::AddOrUpdate(counters, "shots", 4);
    EXPECT_EQ(counters.size(), 1u);
    EXPECT_EQ(CommonExtension::GetOrDefault(counters, "shots"), 4);
    EXPECT_EQ(CommonExtension::GetOrDefault(counters, "never added"), 0);
    std::unordered_map<int, bool> flags;
    EXPECT_FALSE(CommonExtension::GetOrDefault(flags, 3));
}

} // namespace
