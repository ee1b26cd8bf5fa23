/*
 * Checks how background layers and clouds move when their root moves, and how an item's placement
 * is stored per camera preset. The fixture fills a BackgroudFollow while its root is inactive,
 * then activates it and runs one frame to capture the starting placements. Later movement is
 * measured against those. Frames last exactly 1/30 second, so each expected position can be worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/graphics/Camera.h"
#include "host/scene/SceneObject.h"
#include "render/BackgroudFollow.h"
#include "render/BackgroudItem.h"
#include "support/EngineFixture.h"

namespace resident {
namespace {

using host::SceneObject;

class BackgroundTest : public host::test::EngineFixture {
protected:
    void SetUp() override {
        root = SceneObject::Create("Background");
        // Kept inactive until both lists are filled, so the component starts with every layer and
        // cloud in place.
        root->SetActive(false);
        follow = root->AddComponent<BackgroudFollow>();
        for (float x : {1.0f, 2.0f, 3.0f}) {
            SceneObject* layer = SceneObject::Create("Layer", &root->transform());
            layer->transform().setLocalPosition({x, 5, 7});
            follow->BackgroudInfos.push_back({layer, 7.5f});
            layers.push_back(layer);
        }
        cloud = SceneObject::Create("Cloud", &root->transform());
        // Starts beyond its limit of 14, so the first frame in which clouds move has to wrap it.
        cloud->transform().setLocalPosition({14.5f, 1, 2});
        follow->CloudInfos.push_back({cloud, 0.75f, 14});
        root->SetActive(true);
        Step(1, 1.0 / 30);  // start captures the placements
    }
    float X(int i) const { return layers[static_cast<std::size_t>(i)]->transform().localPosition().x; }

    SceneObject* root = nullptr;
    BackgroudFollow* follow = nullptr;
    std::vector<SceneObject*> layers;
    SceneObject* cloud = nullptr;
};

TEST_F(BackgroundTest, LayersMoveAgainstTheRootByFactorsShrinkingFourTenthsPerLayer) {
    EXPECT_EQ(follow->_defaultX().size(), 3u);
    root->transform().setPosition({2, 0, 0});
    // At 30 frames a second Smooth 7.5 covers a quarter of the way each frame.
    const float targets[] = {1 - 0.5f, 2 - 0.2f, 3 - 0.08f};
    float expected[] = {1, 2, 3};
    for (int frame = 0; frame < 3; ++frame) {
        Step(1, 1.0 / 30);
        for (int i = 0; i < 3; ++i) {
            // The step is a quarter of what remains, not of the whole way: the first layer goes 1,
            // 0.875, 0.78125 and so on towards 0.5.
            expected[i] += (targets[i] - expected[i]) * 0.25f;
            EXPECT_NEAR(X(i), expected[i], 1e-5f) << "layer " << i << " frame " << frame;
        }
    }
    // Long enough for the remaining distance to shrink below the tolerance.
    Step(200, 1.0 / 30);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(X(i), targets[i], 1e-4f);
    EXPECT_EQ(layers[0]->transform().localPosition().y, 5);
    EXPECT_EQ(layers[0]->transform().localPosition().z, 7);
}

TEST_F(BackgroundTest, CloudsWrapAtTheirLimitAndDriftOnlyWhileTheRootIsAway) {
    Step(3, 1.0 / 30);  // the root has not moved: everything stands still, clouds too
    EXPECT_FLOAT_EQ(cloud->transform().localPosition().x, 14.5f);

    root->transform().setPosition({-1, 0, 0});
    Step(1, 1.0 / 30);
    // Wrap and drift happen in the same frame: 14.5 is past 14, so the cloud goes to -14 and then
    // moves 0.025 on.
    EXPECT_NEAR(cloud->transform().localPosition().x, -14 + 0.75f / 30, 1e-5f);
    EXPECT_EQ(cloud->transform().localPosition().y, 1);
    Step(1, 1.0 / 30);
    EXPECT_NEAR(cloud->transform().localPosition().x, -14 + 2 * 0.75f / 30, 1e-5f);

    // Back at the start the layers stay where they last were.
    const float before = X(0);
    root->transform().setPosition({0, 0, 0});
    Step(3, 1.0 / 30);
    EXPECT_FLOAT_EQ(X(0), before);
}

TEST_F(BackgroundTest, MarkRecordsThePlacementForTheCamerasPresetAndSetDistanceRestoresIt) {
    SceneObject* eye = SceneObject::Create("Main");
    eye->tag = "MainCamera";
    auto* camera = eye->AddComponent<host::Camera>();
    // The prop sits under a layer, yet its records land in the list of the BackgroudFollow on the
    // root.
    SceneObject* prop = SceneObject::Create("Prop", &layers[0]->transform());
    auto* item = prop->AddComponent<BackgroudItem>();

    // No preset has 70 degrees, so Mark logs an error and records nothing.
    camera->fieldOfView = 70;
    item->Mark();
    EXPECT_TRUE(log().Contains(host::LogLevel::Error, "相机视角和预先设置的没对应"));
    EXPECT_TRUE(follow->CameraDistanceInfos.empty());

    camera->fieldOfView = 75;
    prop->transform().setLocalPosition({1, 2, 3});
    prop->transform().setLocalScale({2, 2, 2});
    item->Mark();
    EXPECT_EQ(item->Index, 1);
    EXPECT_TRUE(log().Contains(host::LogLevel::Info, "Background Index:1 相机视角:75"));
    ASSERT_EQ(follow->CameraDistanceInfos.size(), 1u);
    EXPECT_EQ(follow->CameraDistanceInfos[0].Pos, (host::Vec3{1, 2, 3}));
    prop->transform().setLocalPosition({4, 4, 4});
    item->Mark();  // the same preset is overwritten, not added
    ASSERT_EQ(follow->CameraDistanceInfos.size(), 1u);
    EXPECT_EQ(follow->CameraDistanceInfos[0].Pos, (host::Vec3{4, 4, 4}));

    // Moved away first, so that the restored position can only come from the record.
    prop->transform().setLocalPosition({0, 0, 0});
    item->SetDistance2();
    EXPECT_EQ(camera->fieldOfView, 75);
    EXPECT_EQ(prop->transform().localPosition(), (host::Vec3{4, 4, 4}));
    EXPECT_EQ(prop->transform().localScale(), (host::Vec3{2, 2, 2}));

    item->SetDistance(5);  // an unknown preset: 68 degrees and nothing recorded under 5
    EXPECT_EQ(camera->fieldOfView, 68);
    EXPECT_EQ(prop->transform().localPosition(), (host::Vec3{4, 4, 4}));
    // Nothing was recorded for this preset, but the camera still takes its angle.
    item->SetDistance3();
    EXPECT_EQ(camera->fieldOfView, 85);
}

}  // namespace
}  // namespace resident
