/*
 * Builds a path from scene transforms used as corners and asks it for the corrected point,
 * direction, progress and rotation at given positions. Corners makes an object per point, adds its
 * transform to the path and keeps it so that a test can turn or move it later. The path reads its
 * corners when it is asked, so such a change shows in the next answer.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/World.h"
#include "engine/math/Euler.h"
#include "game/foundation/TransformPath.h"

namespace {

struct PathTest : ::testing::Test {
    engine::World world;
    TransformPath path;
    std::vector<engine::Transform*> corners;

    void Corners(std::initializer_list<glm::vec3> points) {
        for (const glm::vec3& p : points) {
            engine::Transform& t = world.CreateObject("Corner" + std::to_string(corners.size())).GetTransform();
            t.SetPosition(p);
            corners.push_back(&t);
            path.AddTransform(t);
        }
    }
    struct Result {
        glm::vec3 direction, corrected;
        float normalized;
        glm::quat angle;
    };
    // Calculate fills its arguments in the order direction, progress, rotation, corrected point,
    // which is not the order of the fields in Result.
    Result At(const glm::vec3& p) const {
        Result r{};
        path.Calculate(p, r.direction, r.normalized, r.angle, r.corrected);
        return r;
    }
};

void ExpectVec(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(PathTest, StraightPathProjectsBlendsAndClampsAtItsEnds) {
    Corners({{0, 0, 0}, {0, 0, 10}});
    corners[1]->SetRotation(engine::EulerToQuat({0, 90, 0}));
    const Result r = At({3, 5, 4});
    ExpectVec(r.corrected, {0, 0, 4});
    EXPECT_NEAR(r.normalized, 0.4f, 1e-5f);
    ExpectVec(r.direction, {0, 0, 1});
    // At 0.4 of the way the corner rotations are mixed by weight, 0.6 of the first and 0.4 of the
    // second, then normalised. The check below takes the absolute dot product because q and -q are
    // the same rotation.
    const glm::quat expected = glm::normalize(glm::quat(1, 0, 0, 0) * 0.6f + engine::EulerToQuat({0, 90, 0}) * 0.4f);
    EXPECT_NEAR(std::fabs(glm::dot(r.angle, expected)), 1.0f, 1e-5f);

    const struct {
        glm::vec3 point, corrected;
        float normalized;
    } ends[] = {{{0, 0, -5}, {0, 0, 0}, 0.0f}, {{0, 0, 15}, {0, 0, 10}, 1.0f}};
    for (const auto& e : ends) {
        const Result end = At(e.point);
        ExpectVec(end.corrected, e.corrected);
        EXPECT_FLOAT_EQ(end.normalized, e.normalized);
    }
}

TEST_F(PathTest, GentleBendGivesAProgressThatNeverGoesBack) {
    Corners({{0, 0, 0}, {0, 0, 10}, {3, 0, 20}});
    // A point on the first leg past its middle is nearer the second segment's start; the
    // 90-degree test moves it back onto the first leg.
    int baseIndex = -1;
    float left = 0;
    glm::vec3 corrected;
    path.FindPoint({0, 0, 7}, baseIndex, left, corrected);
    EXPECT_EQ(baseIndex, 0);
    EXPECT_NEAR(left, 7.0f, 1e-4f);
    ExpectVec(corrected, {0, 0, 7});

    float last = -1.0f;
    // The second leg as a vector. The first half of s walks the 10 units of the first leg, the
    // second half walks this one, ending on the last corner at s = 1.
    const glm::vec3 bend(3, 0, 10);
    for (int i = 0; i <= 100; ++i) {
        const float s = i / 100.0f;
        const glm::vec3 p = s < 0.5f ? glm::vec3(0, 0, 20 * s) : glm::vec3(0, 0, 10) + bend * ((s - 0.5f) * 2.0f);
        const float n = At(p).normalized;
        EXPECT_GE(n, last - 1e-5f) << "at " << s;
        last = n;
    }
    EXPECT_FLOAT_EQ(last, 1.0f);
}

TEST_F(PathTest, RightAngledCornerProjectsOntoTheCorner) {
    Corners({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
    // Here the second segment keeps the point: projected onto that leg it falls on the corner, 10
    // of 20 units along, so the progress is 0.5 and the direction is the second leg's.
    const Result r = At({0, 0, 6});
    ExpectVec(r.corrected, {0, 0, 10});
    EXPECT_NEAR(r.normalized, 0.5f, 1e-5f);
    ExpectVec(r.direction, {1, 0, 0});
}

TEST_F(PathTest, MovingACornerChangesTheNextAnswer) {
    Corners({{0, 0, 0}, {0, 0, 10}});
    EXPECT_NEAR(At({0, 0, 5}).normalized, 0.5f, 1e-5f);
    corners[1]->SetPosition({0, 0, 20});
    EXPECT_NEAR(At({0, 0, 5}).normalized, 0.25f, 1e-5f);
    ExpectVec(path.GetDirection({0, 0, 5}), {0, 0, 1});
    EXPECT_FLOAT_EQ(path.TotalLength(), 20.0f);
    EXPECT_EQ(path.GetAllSegments().size(), 1u);
}

TEST_F(PathTest, PathsWithoutASegmentAreErrors) {
    glm::vec3 d, c;
    float n;
    glm::quat q;
    try {
        path.Calculate({0, 0, 0}, d, n, q, c);
        FAIL() << "no error for an empty path";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Path Not Found");
    }
    // One corner still makes no segment, so the same kind of error is expected.
    Corners({{1, 2, 3}});
    EXPECT_THROW(path.Calculate({0, 0, 0}, d, n, q, c), std::logic_error);
    EXPECT_TRUE(path.GetAllSegments().empty());
}

} // namespace
