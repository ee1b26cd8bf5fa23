/*
 * Checks how StackedGameCamera picks one base camera, turns the overlays into its stack, and what
 * that looks like when drawn. Activating, disabling or destroying a camera runs the decision
 * again, and the outcome is kept in static members shared by all cameras. Tests therefore make
 * cameras one after another and read the statics in between. The order of creation matters only
 * between equal layers. The rendering test at the end confirms the roles by reading pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/graphics/Camera.h"
#include "host/scene/SceneObject.h"
#include "render/StackedGameCamera.h"
#include "support/EngineFixture.h"
#include "support/RenderFixture.h"

namespace resident {
namespace {

using host::Camera;
using host::CameraRenderType;
using host::SceneObject;

// Cameras built as a template would: fields first, then the object activated.
class CameraStackTest : public host::test::EngineFixture {
protected:
    StackedGameCamera* Make(const std::string& name, GameCameraType type, int layer,
                            host::Transform* parent = nullptr) {
        SceneObject* go = parent ? SceneObject::Create(name, parent) : SceneObject::Create(name);
        // Activation triggers the decision, so type and layer must be set before it; otherwise the
        // camera would be ranked by its default values.
        go->SetActive(false);
        go->AddComponent<Camera>();
        auto* stacked = go->AddComponent<StackedGameCamera>();
        stacked->CameraType = type;
        stacked->Layer = layer;
        go->SetActive(true);
        return stacked;
    }

    static std::vector<std::string> Names(const std::vector<host::Ref<Camera>>& cameras) {
        std::vector<std::string> names;
        // A reference may outlive its camera. A destroyed one is listed as "<gone>" instead of
        // being followed.
        for (const auto& c : cameras) names.push_back(c ? c->sceneObject().name() : "<gone>");
        return names;
    }
    static std::string BaseName() {
        Camera* base = StackedGameCamera::CurrentBaseCamera.get();
        return base ? base->sceneObject().name() : "<none>";
    }
};

TEST_F(CameraStackTest, TheHighestBaseLayerWinsAndItsDestructionHandsOverToTheNext) {
    StackedGameCamera* low = Make("Low", GameCameraType::BaseCamera, 5);
    // Low was the base while it was alone; activating High takes the role over and switches Low's
    // object off.
    StackedGameCamera* high = Make("High", GameCameraType::BaseCamera, 10);
    EXPECT_EQ(BaseName(), "High");
    EXPECT_TRUE(high->sceneObject().activeSelf());
    EXPECT_FALSE(low->sceneObject().activeSelf());
    // Deactivated by the decision, it stays registered and can be chosen again.
    EXPECT_EQ(StackedGameCamera::Cameras.value().size(), 2u);

    // Destroy takes effect during the following step, and only then is the role handed over.
    host::Object::Destroy(&high->sceneObject());
    Step();
    EXPECT_EQ(BaseName(), "Low");
    EXPECT_TRUE(low->sceneObject().activeSelf());
    EXPECT_EQ(low->Camera()->renderType, CameraRenderType::Base);
    EXPECT_EQ(StackedGameCamera::Cameras.value().size(), 1u);
}

TEST_F(CameraStackTest, AmongEqualLayersTheFirstCreatedWins) {
    StackedGameCamera* first = Make("First", GameCameraType::BaseCamera, 3);
    // An equal layer is not enough to displace the camera that came first, so the newcomer is the
    // one switched off.
    StackedGameCamera* second = Make("Second", GameCameraType::BaseCamera, 3);
    EXPECT_EQ(BaseName(), "First");
    EXPECT_TRUE(first->sceneObject().activeSelf());
    EXPECT_FALSE(second->sceneObject().activeSelf());
}

TEST_F(CameraStackTest, ForceDisableClosesACameraUntilItIsCleared) {
    StackedGameCamera* top = Make("Top", GameCameraType::BaseCamera, 10);
    StackedGameCamera* next = Make("Next", GameCameraType::BaseCamera, 5);
    // The decision runs inside the call, with no frame needed. The camera stays registered, so
    // clearing the flag lets it win again.
    top->SetDisable(true);
    EXPECT_FALSE(top->sceneObject().activeSelf());
    EXPECT_TRUE(next->sceneObject().activeSelf());
    EXPECT_EQ(BaseName(), "Next");

    top->SetDisable(false);
    EXPECT_TRUE(top->sceneObject().activeSelf());
    EXPECT_FALSE(next->sceneObject().activeSelf());
    EXPECT_EQ(BaseName(), "Top");
}

TEST_F(CameraStackTest, WithOnlyOverlaysTheLowestBecomesTheBaseOfTheOthersInAscendingLayer) {
    // Created as 1, 3, 2, so the ascending stack below must come from sorting and not from the
    // order of creation.
    Make("One", GameCameraType::Overlay, 1);
    Make("Three", GameCameraType::Overlay, 3);
    StackedGameCamera* two = Make("Two", GameCameraType::Overlay, 2);
    EXPECT_EQ(BaseName(), "One");
    Camera* base = StackedGameCamera::CurrentBaseCamera.get();
    // An overlay promoted to base also gets the base render type, since there is no other camera
    // to draw onto.
    EXPECT_EQ(base->renderType, CameraRenderType::Base);
    EXPECT_EQ(Names(base->cameraStack()), (std::vector<std::string>{"Two", "Three"}));
    EXPECT_EQ(Names(StackedGameCamera::CurrentOverlayCamera.value()), (std::vector<std::string>{"Two", "Three"}));
    EXPECT_EQ(two->Camera()->renderType, CameraRenderType::Overlay);
    EXPECT_FALSE(StackedGameCamera::CurrentBaseCameraIsBattleCamera.value());
}

TEST_F(CameraStackTest, ABaseUnderAnInactiveParentIsClosedAndLeftOut) {
    SceneObject* rig = SceneObject::Create("Rig");
    StackedGameCamera* hidden = Make("Hidden", GameCameraType::BaseCamera, 10, &rig->transform());
    StackedGameCamera* other = Make("Other", GameCameraType::BaseCamera, 1);
    Make("Hud", GameCameraType::Overlay, 0);
    EXPECT_EQ(BaseName(), "Hidden");
    // Put in by hand, so that the empty stack checked later shows that a closed base is really
    // cleared.
    hidden->Camera()->cameraStack().push_back(other->Camera());

    rig->SetActive(false);  // its camera's disable re-runs the decision
    EXPECT_EQ(BaseName(), "Other");
    EXPECT_TRUE(other->sceneObject().activeSelf());
    // Already out of the hierarchy, its own flag is left alone; a closed base keeps no overlays.
    EXPECT_TRUE(hidden->sceneObject().activeSelf());
    EXPECT_TRUE(hidden->Camera()->cameraStack().empty());
    EXPECT_EQ(Names(other->Camera()->cameraStack()), std::vector<std::string>{"Hud"});

    // Hidden's own active flag was never switched off, so reactivating the parent is enough to
    // bring it back into the decision.
    rig->SetActive(true);
    EXPECT_EQ(BaseName(), "Hidden");
    EXPECT_FALSE(other->sceneObject().activeSelf());
}

TEST_F(CameraStackTest, BaseCameraAndBattleCameraNamesMarkTheBattleView) {
    for (const char* name : {"BaseCamera", "BattleCamera", "UICamera"}) {
        StackedGameCamera* c = Make(name, GameCameraType::BaseCamera, 100);
        EXPECT_EQ(StackedGameCamera::CurrentBaseCameraIsBattleCamera.value(), std::string(name) != "UICamera") << name;
        // Removed at once, so each name is judged with no other camera registered.
        host::Object::DestroyImmediate(&c->sceneObject());
    }
}

TEST_F(CameraStackTest, TheViewportIsMirroredOrPushedEveryFrame) {
    StackedGameCamera* c = Make("Main", GameCameraType::BaseCamera, 0);
    // With ApplyViewPort off, the camera's rectangle is copied into the component each frame. Once
    // it is on, the copy runs the other way and the component's value wins.
    c->Camera()->rect = {0, 0, 0.5f, 1};
    Step();
    EXPECT_EQ(c->ViewPortRect, (host::Rect{0, 0, 0.5f, 1}));
    c->ApplyViewPort = true;
    c->ViewPortRect = {0.25f, 0, 0.5f, 0.5f};
    Step();
    EXPECT_EQ(c->Camera()->rect, (host::Rect{0.25f, 0, 0.5f, 0.5f}));
}

TEST_F(CameraStackTest, OutsideAGameTheScenesCamerasDecideAndAMissingComponentIsNamed) {
    // Set before any camera exists, so that activating them does not switch the losers off.
    engine().playing = false;
    StackedGameCamera* low = Make("Low", GameCameraType::BaseCamera, 1);
    StackedGameCamera* high = Make("High", GameCameraType::BaseCamera, 2);
    SceneObject* bare = SceneObject::Create("Bare");
    bare->AddComponent<Camera>();
    // Drops earlier messages, so the error found below comes from the explicit update.
    log().Clear();
    high->UpdateCameraInEditor();
    // Nothing is switched off at edit time; the roles are still given out.
    EXPECT_TRUE(low->sceneObject().activeSelf());
    EXPECT_EQ(BaseName(), "High");
    EXPECT_TRUE(log().Contains(host::LogLevel::Error, "相机[Bare]上没有增加 StackedGameCamera 脚本"));
}

class CameraStackRenderingTest : public host::test::RenderFixture {};

TEST_F(CameraStackRenderingTest, AnOverlayDrawsOverItsBaseAndNotAlone) {
    // The fixture's camera stays out of it.
    camera->sceneObject().SetActive(false);
    // Does what Make does for a camera that really draws. The mask turns the stacking layer into
    // one object layer: 0 sees layer 8 and 1 sees layer 9, which are the layers given to the two
    // squares.
    auto stacked = [&](const char* name, GameCameraType type, int layer, host::Color clear) {
        Camera* c = MakeCamera(name, {0, 0, -10});
        // Switched off while the fields are filled in, for the same reason as in Make.
        c->sceneObject().SetActive(false);
        c->backgroundColor = clear;
        c->cullingMask = 1 << (layer + 8);
        auto* s = c->sceneObject().AddComponent<StackedGameCamera>();
        s->CameraType = type;
        s->Layer = layer;
        c->sceneObject().SetActive(true);
        return s;
    };
    // Each camera sees only its own square: the base a wide red one, the overlay a small green one.
    host::MeshRenderer* wide = QuadRenderer("Wide", {0, 0, 0}, 3, FlatMaterial({1, 0, 0, 1}));
    wide->sceneObject().layer = 8;
    host::MeshRenderer* small = QuadRenderer("Small", {0, 0, 0}, 1, FlatMaterial({0, 1, 0, 1}));
    small->sceneObject().layer = 9;
    StackedGameCamera* base = stacked("World", GameCameraType::BaseCamera, 0, {0, 0, 1, 1});
    // The white clear is a telltale: if the overlay cleared the screen, everything outside the
    // small square would turn white.
    StackedGameCamera* overlay = stacked("Hud", GameCameraType::Overlay, 1, {1, 1, 1, 1});

    // The samples move outwards: the small square reaches 0.5 from the centre and the wide one
    // 1.5, so 0, 1 and 1.8 hit the overlay, the base and the background.
    Step();
    EXPECT_EQ(AtWorld(0, 0).g, 255);     // the overlay's square
    EXPECT_EQ(AtWorld(1, 0).r, 255);     // the base's square around it
    EXPECT_EQ(AtWorld(1.8f, 0).b, 255);  // the base's clear, not the overlay's white

    // Without a base the overlay is the base: it clears and draws alone.
    host::Object::DestroyImmediate(&base->sceneObject());
    Step();
    EXPECT_EQ(StackedGameCamera::CurrentBaseCamera->sceneObject().name(), "Hud");
    EXPECT_EQ(overlay->Camera()->renderType, CameraRenderType::Base);
    EXPECT_EQ(AtWorld(0, 0).g, 255);
    // This point was red before. The wide square is still in the scene, but the remaining camera's
    // mask leaves it out.
    Pixel clear = AtWorld(1, 0);  // its own white clear
    EXPECT_EQ(clear.r + clear.g + clear.b, 3 * 255);
}

}  // namespace
}  // namespace resident
