/*
 * Checks how layout components and notch helpers turn screen size, safe area and device insets
 * into scales and offsets. The fixture builds one of each adjusting component and can install a
 * helper with fixed insets that counts how often it is asked. The layout tests set the resolution
 * and the helper first, then build, then step a frame, because the components apply their
 * adjustment during a frame. The other notch tests question the Android, iOS, web and editor
 * helpers, including what they cache and what a failed device call yields. The last test covers a
 * collider that takes its panel's size after a delay.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/android/SimulatedAndroid.h"
#include "host/app/Application.h"
#include "host/app/Screen.h"
#include "host/physics/BoxCollider2D.h"
#include "host/scene/RectTransform.h"
#include "host/scene/SceneObject.h"
#include "host/ui/CanvasScaler.h"
#include "render/AdjustConst.h"
#include "render/AdjustForceFullScreen.h"
#include "render/AdjustFullScreenBg.h"
#include "render/AdjustFullScreenPanel.h"
#include "render/AdjustRoot.h"
#include "render/AdjustScreen.h"
#include "render/BoxToFixPanel.h"
#include "render/NotchEditorHolder.h"
#include "render/NotchHelper.h"
#include "render/NotchHelperAndroid.h"
#include "render/NotchHelperEditor.h"
#include "render/NotchHelperIOS.h"
#include "render/NotchHelperWebGL.h"
#include "support/EngineFixture.h"

namespace resident {
namespace {

using host::SceneObject;
using host::Vec2;

// Insets from fixed values, counting what the components ask.
class CountingNotch final : public INotchHelper {
public:
    // Set directly by the tests. The left and right insets stay at zero, so only vertical offsets
    // are expected.
    float top = 0, bottom = 0;
    // How often the insets were invalidated and how often the top inset was read. Together they
    // show whether the components applied their layout again.
    int dirty = 0, topReads = 0;
    bool HasNotch() override { return true; }
    float GetNotchTop() override {
        ++topReads;
        return top;
    }
    float GetNotchBottom() override { return bottom; }
    float GetNotchLeft() override { return 0; }
    float GetNotchRight() override { return 0; }
    void SetDirty() override { ++dirty; }
};

class SafeAreaTest : public host::test::EngineFixture {
protected:
    // One of each adjusting component, on a full-screen rectangle or a scene object.
    void Build() {
        // The background and the cover start at (1, 2, 3) instead of the origin, so a test can
        // tell a shift added to the old position from one that replaces it. A second call builds a
        // further set and points the members at the new one.
        SceneObject* canvas = SceneObject::CreateUI("Canvas");
        canvas->AddComponent<host::CanvasScaler>();
        screen = canvas->AddComponent<AdjustScreen>();
        root = Stretched("Root", *canvas)->AddComponent<AdjustRoot>();
        panel = Stretched("Panel", *canvas)->AddComponent<AdjustFullScreenPanel>();
        SceneObject* bgObject = SceneObject::Create("Bg");
        bgObject->transform().setLocalPosition({1, 2, 3});
        bg = bgObject->AddComponent<AdjustFullScreenBg>();
        SceneObject* coverObject = SceneObject::Create("Cover");
        coverObject->transform().setLocalPosition({1, 2, 3});
        cover = coverObject->AddComponent<AdjustForceFullScreen>();
    }
    // With anchors at the parent's corners and no size delta, both offsets start at zero. An
    // offset seen later therefore comes from the component under test.
    static SceneObject* Stretched(const std::string& name, SceneObject& parent) {
        SceneObject* o = SceneObject::CreateUI(name, &parent.transform());
        o->rectTransform()->setAnchorMin({0, 0});
        o->rectTransform()->setAnchorMax({1, 1});
        o->rectTransform()->setSizeDelta({0, 0});
        return o;
    }
    CountingNotch& UseCountingNotch() {
        auto helper = std::make_unique<CountingNotch>();
        // The reference is taken before the pointer is moved away. The installed implementation is
        // then owned by NotchHelper, so the reference is good only while that helper stays
        // installed.
        CountingNotch& raw = *helper;
        NotchHelper::SetImplementation(std::move(helper));
        return raw;
    }

    // Not owned here. They point at the components of the latest Build.
    AdjustScreen* screen = nullptr;
    AdjustRoot* root = nullptr;
    AdjustFullScreenPanel* panel = nullptr;
    AdjustFullScreenBg* bg = nullptr;
    AdjustForceFullScreen* cover = nullptr;
};

TEST_F(SafeAreaTest, TwoScreensScaleAndOffsetByTheirShapeAndTheirInsets) {
    struct Case {
        int width, height;
        float top, bottom;
        // The root's top offset is negative because its edge moves down below the notch, while the
        // panel's is positive because it reaches past its parent by the same amount.
        float match, rootTop, panelTop, bgScale, coverScale, shift;
    };
    const Case cases[] = {
        // 2170 / 1920 × 1080 = 1220.625: wider than the reference, so match height.
        {1080, 1920, 0, 0, 1, 0, 0, 1, 1220.625f / 1080 + 0.02f, 0},
        // 976.5: narrower; 100 pixels of notch at the top.
        {1080, 2400, 100, 0, 0, -100, 100, 1080 / 976.5f + 0.02f, 2400.0f / 2070 + 0.02f, 50},
    };
    // Resolution and insets are in place before Build and Step, so the first frame already sees
    // this case's values. Objects of the previous round are not removed, but the members no longer
    // point at them.
    for (const Case& c : cases) {
        host::Screen::SetResolution(c.width, c.height);
        CountingNotch& notch = UseCountingNotch();
        notch.top = c.top;
        notch.bottom = c.bottom;
        Build();
        Step();
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(screen->Scaler()->matchWidthOrHeight, c.match) << at;
        EXPECT_FLOAT_EQ(root->rectTransform()->offsetMax().y, c.rootTop) << at;
        EXPECT_FLOAT_EQ(root->rectTransform()->offsetMin().y, 0) << at;
        EXPECT_FLOAT_EQ(panel->_rectTransform()->offsetMax().y, c.panelTop) << at;
        EXPECT_NEAR(bg->transform().localScale().x, c.bgScale, 1e-5f) << at;
        EXPECT_NEAR(cover->transform().localScale().y, c.coverScale, 1e-5f) << at;
        // The shift is added to the starting height of 2. In the second case it is 50, half of the
        // 100-pixel inset, which gives 52.
        EXPECT_FLOAT_EQ(bg->transform().localPosition().y, 2 + c.shift) << at;
        EXPECT_FLOAT_EQ(cover->transform().localPosition().y, 2 + c.shift) << at;
        EXPECT_FLOAT_EQ(cover->transform().localPosition().x, 1) << at;
    }
    // Pins the two formulas of the table to plain numbers, so the expected values can be read
    // without working them out.
    EXPECT_NEAR(1080 / 976.5f + 0.02f, 1.1260f, 1e-4f);
    EXPECT_NEAR(2400.0f / 2070 + 0.02f, 1.1794f, 1e-4f);
}

TEST_F(SafeAreaTest, ARotationClearsTheInsetsOnceAndEveryComponentAppliesAgainOnlyThen) {
    host::Screen::SetResolution(1080, 2400);
    CountingNotch& notch = UseCountingNotch();
    notch.top = 100;
    Build();
    Step();
    EXPECT_EQ(notch.dirty, 1);  // the first frame applies, however many components notice
    // Several components may read the inset in the first frame, so the count at this point is the
    // baseline, not a fixed number.
    const int reads = notch.topReads;
    Step(2);
    EXPECT_EQ(notch.topReads, reads);  // same size: nobody applies again
    EXPECT_EQ(notch.dirty, 1);

    // The top inset is cleared together with the turn, so a root that kept its old offset of -100
    // would be noticed below.
    host::Screen::SetResolution(2400, 1080);
    notch.top = 0;
    Step();
    EXPECT_EQ(notch.dirty, 2);
    EXPECT_FLOAT_EQ(root->rectTransform()->offsetMax().y, 0);
    // By the rule of the table above, 2170 / 1080 × 2400 is about 4822, far wider than 1080, so
    // the height is matched.
    EXPECT_EQ(screen->Scaler()->matchWidthOrHeight, 1);

    // A new layout version applies everything again without a screen change.
    AdjustConst::Version = AdjustConst::Version.value() + 1;
    Step();
    EXPECT_EQ(notch.dirty, 3);
}

TEST_F(SafeAreaTest, AndroidAsksTheDeviceWhereTheSafeAreaHasNoMargin) {
    host::ApplicationSettings settings;
    settings.platform = host::RuntimePlatform::Android;
    host::Application::Configure(settings);
    host::android::SimulatedAndroidSettings device;
    device.hasNotch = true;
    device.safeInsetTop = 88;
    device.safeInsetBottom = 30;
    auto android = host::android::SimulatedAndroid::Install(device);
    host::Screen::SetResolution(1080, 2400);
    host::Screen::setSafeArea({0, 40, 1080, 2360});  // a 40-pixel margin at y = 0, none at the other end

    // Configuring the platform is enough to get the Android helper; the test installs none itself.
    ASSERT_NE(dynamic_cast<NotchHelperAndroid*>(&NotchHelper::Implementation()), nullptr);
    EXPECT_EQ(NotchHelper::NotchTop(), 40);  // the margin, without asking
    // The safe area ends at 40 + 2360 = 2400, the full height, so there is no margin at this end
    // and the value comes from the device.
    EXPECT_EQ(NotchHelper::NotchDown(), 30);
    EXPECT_TRUE(log().Contains(host::LogLevel::Warning, "Has Notch = 1"));
    EXPECT_TRUE(log().Contains(host::LogLevel::Warning, "Notch getSafeInsetBottom : 30"));
    EXPECT_TRUE(
        log().Contains(host::LogLevel::Warning, "GetNotchTop : (x:0.00, y:40.00, width:1080.00, height:2360.00)"));
    EXPECT_TRUE(log().Contains(host::LogLevel::Warning, "GetNotchTop : 2400 - 40"));
    // Both insets have been read by now, yet the device was asked about its notch a single time.
    EXPECT_EQ(android->CallsTo(NotchHelperAndroid::ClassName, "hasNotch").size(), 1u);

    // Cached until the screen changes.
    android->settings().safeInsetBottom = 31;
    EXPECT_EQ(NotchHelper::NotchDown(), 30);
    NotchHelper::SetDirty();
    // SetDirty drops the cached inset, so the changed device value of 31 shows only from here on.
    EXPECT_EQ(NotchHelper::NotchDown(), 31);
    EXPECT_EQ(android->CallsTo(NotchHelperAndroid::ClassName, "hasNotch").size(), 1u);  // asked once for good

    // A full-screen safe area on a notched device: the device's top inset.
    host::Screen::setSafeArea({0, 0, 1080, 2400});
    Step();
    NotchHelper::SetDirty();
    EXPECT_EQ(NotchHelper::NotchTop(), 88);
    EXPECT_TRUE(log().Contains(host::LogLevel::Warning, "Notch getSafeInsetTop : 88"));
}

TEST_F(SafeAreaTest, AndroidWithoutANotchKeepsZeroAndAFailingCallCountsAsZero) {
    host::ApplicationSettings settings;
    settings.platform = host::RuntimePlatform::Android;
    host::Application::Configure(settings);
    host::android::SimulatedAndroidSettings device;
    // A non-zero inset on a device without a notch: a result of 0 then shows that this value was
    // not used.
    device.safeInsetTop = 88;
    // Failures are keyed by class and method. The text is what the simulated call reports, and it
    // turns up in the error log below.
    device.failures["com.kestrel.util.NotchHelper#getSafeInsetBottom"] = "java.lang.IllegalStateException: no cutout";
    auto android = host::android::SimulatedAndroid::Install(device);
    host::Screen::SetResolution(1080, 2400);

    EXPECT_EQ(NotchHelper::NotchTop(), 0);
    EXPECT_FALSE(NotchHelper::HasNotch());
    // Without a notch the inset is not even requested from the device.
    EXPECT_TRUE(android->CallsTo(NotchHelperAndroid::ClassName, "getSafeInsetTop").empty());

    android->settings().hasNotch = true;
    // A new helper is needed because the notch answer is kept for the life of a helper, and the
    // installed one has already been told there is none.
    NotchHelperAndroid fresh;
    EXPECT_EQ(fresh.GetNotchBottom(), 0);
    EXPECT_TRUE(log().Contains(host::LogLevel::Error, "java.lang.IllegalStateException: no cutout\n"));
    android->settings().failures.clear();
    EXPECT_EQ(fresh.GetNotchBottom(), 0);  // the failure's 0 is cached too
    // The failed call is the only one: the second read was answered from the cache although the
    // failure had been removed.
    EXPECT_EQ(android->CallsTo(NotchHelperAndroid::ClassName, "getSafeInsetBottom").size(), 1u);

    android->settings().failures["com.kestrel.util.NotchHelper#hasNotch"] = "java.lang.SecurityException";
    NotchHelperAndroid refused;
    // A refused notch query is logged and read as no notch, and the exception does not reach the
    // caller.
    EXPECT_FALSE(refused.HasNotch());
    EXPECT_TRUE(log().Contains(host::LogLevel::Error, "java.lang.SecurityException"));
}

TEST_F(SafeAreaTest, TheOtherPlatformsReadTheSafeAreaOrTheEditorHolder) {
    host::Screen::SetResolution(1080, 1920);
    host::Screen::setSafeArea({10, 20, 1000, 1800});  // margins: left 10, bottom 20, right 70, top 100
    NotchHelperIOS ios;
    NotchHelperWebGL web;
    NotchHelperEditor editor;
    struct Row {
        // Holds a reference, so the three helpers must be declared before the table and outlive
        // it.
        INotchHelper& helper;
        bool notch;
        float top, bottom, left, right;
    };
    // iOS and web read the same rectangle with opposite vertical ends. The margin at y = 0 is 20
    // and the far one is 1920 - 20 - 1800 = 100; iOS calls the far one the top, web the near one.
    // The editor reports zeros as long as no holder exists.
    const Row rows[] = {
        {ios, true, 100, 20, 10, 70},
        {web, true, 20, 100, 10, 70},
        {editor, false, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.helper.HasNotch(), r.notch);
        EXPECT_EQ(r.helper.GetNotchTop(), r.top);
        EXPECT_EQ(r.helper.GetNotchBottom(), r.bottom);
        EXPECT_EQ(r.helper.GetNotchLeft(), r.left);
        EXPECT_EQ(r.helper.GetNotchRight(), r.right);
    }
    auto* holder = SceneObject::Create("Notch")->AddComponent<NotchEditorHolder>();
    // The order is top, left, bottom, right, as the four reads below show.
    holder->DebugInfo = {60, 5, 34, 7};
    // The helper was created and read before the holder existed, so it must not keep its earlier
    // zeros.
    EXPECT_EQ(editor.GetNotchTop(), 60);
    EXPECT_EQ(editor.GetNotchBottom(), 34);
    EXPECT_EQ(editor.GetNotchLeft(), 5);
    EXPECT_EQ(editor.GetNotchRight(), 7);
    // The desktop player takes the editor's holder.
    EXPECT_NE(dynamic_cast<NotchHelperEditor*>(&NotchHelper::Implementation()), nullptr);
    EXPECT_EQ(NotchHelper::NotchTop(), 60);
}

TEST_F(SafeAreaTest, BoxToFixPanelSizesTheColliderToThePanelAfterItsDelay) {
    SceneObject* canvas = SceneObject::CreateUI("Canvas");
    SceneObject* box = SceneObject::CreateUI("Box", &canvas->transform());
    box->rectTransform()->setSizeDelta({300, 120});
    // Kept inactive while it is put together, so the delay is set before the component starts.
    box->SetActive(false);
    auto* collider = box->AddComponent<host::BoxCollider2D>();
    auto* fix = box->AddComponent<BoxToFixPanel>();
    fix->DelayTime = 0.5f;
    box->SetActive(true);
    Step(20);
    // After 20 frames the half-second delay is still running and the collider has its initial
    // size. After 40 frames it has run out.
    EXPECT_EQ(collider->size, (Vec2{1, 1}));
    Step(20);
    EXPECT_EQ(collider->size, (Vec2{300, 120}));

    // Without a collider there is nothing to size.
    SceneObject* bare = SceneObject::CreateUI("Bare", &canvas->transform());
    bare->AddComponent<BoxToFixPanel>();
    Step(60);
    // The component neither fails on a missing collider nor adds one.
    EXPECT_EQ(bare->GetComponent<host::BoxCollider2D>(), nullptr);
}

}  // namespace
}  // namespace resident
