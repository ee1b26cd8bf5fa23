/*
 * Checks the transform arithmetic and the hierarchy rules on small object trees whose expected
 * numbers can be worked out by hand. Most cases set local values on a parent and child, then read
 * the world values or the reverse. Others cover reparenting, sibling order, path lookup,
 * rectangles laid out by anchors, and the conversion between Euler angles and quaternions. The
 * transforms are read straight after they are set, without stepping a frame.
 */
#include <gtest/gtest.h>

#include "host/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

using TransformTest = test::EngineFixture;

// Compares by component with a small tolerance, since rotations leave rounding errors that exact
// equality would reject.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TransformTest, WorldPlacementComposesParentTransforms) {
    auto* parent = SceneObject::Create("P");
    parent->transform().setLocalPosition({10, 0, 0});
    parent->transform().setLocalRotation(Quaternion::Euler(0, 0, 90));
    parent->transform().setLocalScale({2, 2, 2});
    auto* child = SceneObject::Create("C", &parent->transform());
    child->transform().setLocalPosition({1, 0, 0});

    // Scale applies first, then rotation, then translation: (1, 0, 0) doubles to (2, 0, 0), turns
    // to (0, 2, 0) and moves to (10, 2, 0).
    ExpectNear(child->transform().position(), {10, 2, 0});
    ExpectNear(child->transform().lossyScale(), {2, 2, 2});
    ExpectNear(child->transform().right(), {0, 1, 0});
    ExpectNear(parent->transform().InverseTransformPoint({10, 2, 0}), {1, 0, 0});

    // The setter runs that chain backwards: minus the parent's position is (0, 4, 0), turned back
    // is (4, 0, 0), halved is (2, 0, 0).
    child->transform().setPosition({10, 4, 0});
    ExpectNear(child->transform().localPosition(), {2, 0, 0});
}

TEST_F(TransformTest, ReparentingKeepsOrDropsTheWorldPlacement) {
    auto* a = SceneObject::Create("A");
    a->transform().setLocalPosition({5, 5, 0});
    a->transform().setLocalScale({2, 2, 2});
    auto* kept = SceneObject::Create("Kept");
    kept->transform().setLocalPosition({1, 1, 0});
    auto* dropped = SceneObject::Create("Dropped");
    dropped->transform().setLocalPosition({1, 1, 0});

    // With true the world placement stays and the local values change to suit: a world scale of 1
    // under a parent scaled by 2 needs 0.5.
    kept->transform().SetParent(&a->transform(), true);
    ExpectNear(kept->transform().position(), {1, 1, 0});
    ExpectNear(kept->transform().localScale(), {0.5f, 0.5f, 0.5f});
    // With false the local values stay and the world placement changes: 5 + 2 * 1 = 7 on X and Y.
    dropped->transform().SetParent(&a->transform(), false);
    ExpectNear(dropped->transform().localPosition(), {1, 1, 0});
    ExpectNear(dropped->transform().position(), {7, 7, 0});
    EXPECT_EQ(a->transform().childCount(), 2);
    // Both former roots now hang under A, so A is the one root left in the scene.
    EXPECT_EQ(engine().scenes().activeScene().rootCount(), 1);

    // Without the second argument the world placement is kept, as the unchanged (1, 1, 0) shows.
    kept->transform().SetParent(nullptr);
    EXPECT_EQ(engine().scenes().activeScene().rootCount(), 2);
    ExpectNear(kept->transform().position(), {1, 1, 0});
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
    auto* off = SceneObject::Create("Off");
    off->SetActive(false);
    auto* go = SceneObject::Create("Go");
    go->transform().SetParent(&off->transform());
    EXPECT_FALSE(go->activeInHierarchy());
    auto* child = SceneObject::Create("Kid", &go->transform());
    child->transform().SetParent(&go->transform());   // no-op
    // The chain is Off, Go, Kid, so putting Off under Kid would close a loop. The refusal leaves
    // Off a root and logs an error.
    off->transform().SetParent(&child->transform());  // a cycle is refused
    EXPECT_EQ(off->transform().parent(), nullptr);
    EXPECT_TRUE(log().Contains(LogLevel::Error, "descendant"));
}

TEST_F(TransformTest, SiblingOrderAndPathLookup) {
    auto* root = SceneObject::Create("Root");
    auto* a = SceneObject::Create("A", &root->transform());
    auto* b = SceneObject::Create("B", &root->transform());
    SceneObject::Create("Leaf", &b->transform());
    b->transform().SetAsFirstSibling();
    EXPECT_EQ(root->transform().GetChild(0), &b->transform());
    // Moving B to the front pushes A from index 0 to 1.
    EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
    ASSERT_NE(root->transform().Find("B/Leaf"), nullptr);
    EXPECT_EQ(root->transform().Find("B/Leaf")->PathFrom(&root->transform()), "B/Leaf");
    EXPECT_EQ(root->transform().Find("A/Leaf"), nullptr);
}

TEST_F(TransformTest, RectTransformLaysOutInItsParentRectangle) {
    auto* canvas = SceneObject::CreateUI("Canvas");
    canvas->rectTransform()->setSizeDelta({800, 600});
    auto* panel = SceneObject::CreateUI("Panel", &canvas->transform());
    RectTransform& r = *panel->rectTransform();
    r.setAnchorMin({0, 0});
    r.setAnchorMax({1, 1});
    r.setOffsetMin({10, 20});
    r.setOffsetMax({-30, -40});

    EXPECT_FLOAT_EQ(r.rect().width, 800 - 10 - 30);
    EXPECT_FLOAT_EQ(r.rect().height, 600 - 20 - 40);
    // With anchors on opposite corners the size delta is offsetMax minus offsetMin: -30 - 10 = -40
    // and -40 - 20 = -60.
    EXPECT_EQ(r.sizeDelta(), (Vec2{-40, -60}));
    EXPECT_EQ(r.offsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(r.offsetMax(), (Vec2{-30, -40}));
    ExpectNear(r.localPosition(), {-10, -10, 0});  // centre moved by half the uneven insets

    auto* badge = SceneObject::CreateUI("Badge", &panel->transform());
    RectTransform& b = *badge->rectTransform();
    b.setAnchorMin({1, 1});
    b.setAnchorMax({1, 1});
    // Anchor and pivot both sit at the top right, so a zero anchored position puts the badge's
    // corner on the panel's corner.
    b.setPivot({1, 1});
    b.setSizeDelta({50, 50});
    b.setAnchoredPosition({0, 0});
    auto corners = b.GetWorldCorners();
    ExpectNear(corners[2], {-10 + 380, -10 + 270, 0});  // top-right of the panel
    // Local zero is the panel's centre, half of 760 by 540 away from the anchor, hence (-380,
    // -270).
    b.setLocalPosition({0, 0, 0});
    EXPECT_EQ(b.anchoredPosition(), (Vec2{-380, -270}));
}

// eulerAngles must give back angles that rebuild the same rotation, also at
// and next to the poles of the X angle where Y and Z share one degree of freedom.
TEST_F(TransformTest, EulerAnglesRebuildTheSameRotation) {
    // The cases include X angles exactly at the poles (90, -90, 270) and just short of them.
    const Vec3 cases[] = {{0, 0, 0},     {30, 200, 10},   {90, 30, 0},      {90, 30, 40},     {-90, 10, 20},
                          {270, 45, 10}, {89.9f, 30, 40}, {89.99f, 10, 10}, {-89.95f, 60, 5}, {0, 0, 181}};
    for (Vec3 e : cases) {
        Quaternion q = Quaternion::Euler(e);
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        // Rotated axes are compared, not the angles, because different angle triples can describe
        // the same rotation.
        for (Vec3 axis : {Vec3::right(), Vec3::up(), Vec3::forward()}) {
            Vec3 want = q * axis;
            Vec3 got = back * axis;
            EXPECT_LT((want - got).magnitude(), 2e-3f) << e.x << "," << e.y << "," << e.z;
        }
    }
}

TEST_F(TransformTest, RotationAboutAZeroAxisIsTheIdentity) {
    Quaternion q = Quaternion::AngleAxis(90, Vec3::zero());
    EXPECT_EQ(q, Quaternion::identity());
    auto* go = SceneObject::Create("A");
    // The rotation built from a zero axis is composed with a real one, because a factor that is
    // not of unit length would show up as a scaled forward vector.
    go->transform().setLocalRotation(Quaternion::AngleAxis(30, Vec3::up()) * q);
    EXPECT_NEAR(go->transform().forward().magnitude(), 1.0f, 1e-5f) << "a composed rotation must not shrink vectors";
}

}  // namespace
}  // namespace resident::host
