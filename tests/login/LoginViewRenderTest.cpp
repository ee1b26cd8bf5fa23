/*
 * Draws the login and consent prefabs at chosen screen sizes and checks them in two ways, by
 * counting pixels in the frame read back and by comparing rectangles taken from the layout. A test
 * first builds its screen, through Open or through the scene manager, changes it, and calls
 * Render, which steps the engine before it reads. ScreenRect then says where to look in that
 * frame, and Near, Ink and Count say what is there. The helpers go through the shared root
 * pointer, so it must be set before they are used.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/GameStorage.h"
#include "host/app/Screen.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/Image.h"
#include "host/graphics/RenderPipeline.h"
#include "host/graphics/RenderTexture.h"
#include "host/input/Input.h"
#include "host/math/Rect.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TemplateInstantiator.h"
#include "host/scene/RectTransform.h"
#include "host/scene/SceneManager.h"
#include "host/ui/Canvas.h"
#include "host/ui/Slider.h"
#include "host/ui/Text.h"
#include "login/FilingNoticeSetting.h"
#include "login/LoginFixture.h"
#include "login/LoginView.h"
#include "startup/GameMgr.h"

namespace resident {

namespace {

using host::Image;
using host::Rect;

// The login view of the application folder, drawn by llvmpipe and read back.
class LoginViewRenderTest : public login_test::LoginFixture {
protected:
    // GTEST_SKIP returns from SetUp, so without a graphics device the server set-up below is not
    // reached and the test body does not run.
    void SetUp() override {
        host::GraphicsDevice::Get();
        if (!host::GraphicsDevice::Ready()) GTEST_SKIP() << "no OpenGL 4.5 (Mesa's llvmpipe is in scripts/setup)";
        // The flow waits on a server that never answers: only the test moves the view.
        server.AddFile(kServerListPath, "{}");
        server.SetFault(host::test::HttpFault::Stall);
    }

    // Screen and render pipeline get the same size before the prefab is built, because the tests
    // use layout coordinates directly as pixel positions in the image. The function returns void
    // since the ASSERT macros need that. Initial runs before the first step, so the view is set up
    // by the time a frame passes.
    void Open(int width, int height) {
        host::Screen::SetResolution(width, height);
        engine().Service<host::RenderPipeline>().SetScreenSize(width, height);
        auto text = host::Application::ReadPackagedFile("Login/LoginView.prefab");
        ASSERT_TRUE(text);
        root = host::Instantiate(*host::ObjectTemplate::Parse(*text, "LoginView"));
        view = root->GetComponent<LoginView>();
        ASSERT_NE(view, nullptr);
        view->Initial();
        Step();
    }

    // The step comes first so that changes made since the last frame are in the picture. The image
    // is returned by value, which lets a test hold a frame from before a change beside one from
    // after it.
    Image Render() {
        Step();
        return engine().Service<host::RenderPipeline>().screen().ReadPixels();
    }

    // The path is relative to root and must exist, as the result is dereferenced without a check.
    // Inactive objects such as a hidden button can be looked up too.
    host::SceneObject& Find(const char* path) const { return root->transform().Find(path)->sceneObject(); }

    // The rectangle on the screen, in pixels from the lower left.
    Rect ScreenRect(const char* path) const {
        // Corner 0 is used as the lower left and corner 2 as the one opposite, so their difference
        // is the width and height. This holds for upright elements only; a rotated one would need
        // its four corners.
        const auto corners = Find(path).rectTransform()->GetWorldCorners();
        return {corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
    }

    // Compares channel by channel and ignores alpha. With the default tolerance a green of 140
    // accepts 126 to 154.
    static bool Near(const std::uint8_t* p, int r, int g, int b, int tolerance = 14) {
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    }
    // Counts light text only: the three channels must be above 170. The button's fill fails on its
    // red of 61, so a label can be counted on top of it.
    static bool Ink(const std::uint8_t* p) { return p[0] > 170 && p[1] > 170 && p[2] > 170; }

    // Edges are cut to whole pixels and the upper one is excluded: y = 10.6 with height 5 gives
    // rows 10 to 14. The bounds check stands before pred, so at() is not called outside the image
    // when an area reaches over its edge.
    template <class Pred>
    static int Count(const Image& image, Rect area, Pred pred) {
        int n = 0;
        for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.height); ++y)
            for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x)
                if (x >= 0 && y >= 0 && x < image.width && y < image.height && pred(image.at(x, y))) ++n;
        return n;
    }

    // Converts the canvas units of font sizes and preferred widths to screen pixels; a factor of
    // 1.5 turns 22 units into 33 pixels.
    float ScaleFactor() const { return root->GetComponent<host::Canvas>()->scaleFactor; }

    // Hides the member of the same name in the base fixture, so the helpers above work on the
    // screen under test. It is null until a screen is built, which the size test uses to tell its
    // first round.
    host::SceneObject* root = nullptr;
    // A component on root's object, so it dies with root. It stays null in the consent test, which
    // builds no login view.
    LoginView* view = nullptr;
};

// The accent of the bar's fill and the colour of its track.
constexpr int kFill[3] = {61, 140, 252};
// Red is almost the same as in the fill (59 against 61). Green separates the two: 55 to 83 here
// and 126 to 154 there, so no pixel is counted as both.
constexpr int kTrack[3] = {59, 69, 105};

// Samples one pixel row through the middle of the bar and measures the share of it in the fill
// colour. The last value is lower than the one before, so the fill must also be able to shrink.
TEST_F(LoginViewRenderTest, TheBarFillCoversTheProgressShown) {
    Open(1280, 720);
    for (float progress : {0.4f, 0.85f, 0.05f}) {
        view->LoginUpdatePanelMgr->ShowProgress("下载更新", progress);
        const Image frame = Render();
        const Rect bar = ScreenRect("LoginUpdatePanel/Slider");
        const int y = static_cast<int>(bar.y + bar.height / 2);
        int fill = 0, track = 0;
        for (int x = static_cast<int>(bar.x); x < static_cast<int>(bar.x + bar.width); ++x) {
            fill += Near(frame.at(x, y), kFill[0], kFill[1], kFill[2]) ? 1 : 0;
            track += Near(frame.at(x, y), kTrack[0], kTrack[1], kTrack[2]) ? 1 : 0;
        }
        // The count is divided by a floating-point width, so the share keeps its fraction: for
        // 0.85 it may lie between 0.83 and 0.87.
        EXPECT_NEAR(fill / bar.width, progress, 0.02) << progress;
        // Fill and track together must make up the row, apart from 3 percent for edges and blended
        // pixels. A gap or a third colour in the bar would show here.
        EXPECT_NEAR((fill + track) / bar.width, 1, 0.03) << progress;
        // The fill grows from the left.
        EXPECT_TRUE(
            Near(frame.at(static_cast<int>(bar.x + bar.width * progress / 2), y), kFill[0], kFill[1], kFill[2]));
    }
    // The text drawn is still the one from the last ShowProgress of the loop.
    EXPECT_GT(Count(Render(), ScreenRect("LoginUpdatePanel/DesProgress"), Ink), 60) << "the progress text has ink";
}

// Compares a frame taken before the box opens with one taken after, then measures the box's parts
// inside the second frame. Text is checked by its amount of ink, not by its shapes, so the minimum
// counts are lower bounds and not exact values.
TEST_F(LoginViewRenderTest, TheBoxShowsOverTheViewWithItsTextsAndOneButton) {
    Open(1280, 720);
    const Image before = Render();
    view->ShowMessageBox("提示", "网络连接似乎出了点问题", "确定", "", [](bool) {});
    const Image shown = Render();

    const Rect frame = ScreenRect("TipsView/Frame");
    // The frame's panel colour at its centre row, between the texts.
    EXPECT_TRUE(
        Near(shown.at(static_cast<int>(frame.x + 20), static_cast<int>(frame.y + frame.height / 2)), 31, 38, 64));
    // The mask darkens the rest of the view.
    const int cornerX = 4, cornerY = static_cast<int>(shown.height) - 4;
    // The point lies near the upper left corner, at (4, 716) for a height of 720, since y counts
    // from the bottom. It is outside the box, and its blue must fall by more than 20 levels.
    EXPECT_LT(shown.at(cornerX, cornerY)[2] + 20, before.at(cornerX, cornerY)[2]);

    EXPECT_GT(Count(shown, ScreenRect("TipsView/Frame/DesTitle"), Ink), 120) << "提示";
    EXPECT_GT(Count(shown, ScreenRect("TipsView/Frame/DesContent"), Ink), 400) << "网络连接似乎出了点问题";
    const Rect confirm = ScreenRect("TipsView/Frame/Buttons/BtnConfirm");
    // Centres are compared, not edges, so the button may change its width without failing this;
    // 1.5 pixels are left for rounding.
    EXPECT_NEAR(confirm.x + confirm.width / 2, frame.x + frame.width / 2, 1.5) << "the one button is centred";
    // More than half of the button's area must be fill, which leaves room for the label and the
    // edges.
    EXPECT_GT(Count(shown, confirm, [](const std::uint8_t* p) { return Near(p, kFill[0], kFill[1], kFill[2]); }),
              confirm.width * confirm.height / 2);
    EXPECT_GT(Count(shown, confirm, Ink), 80) << "确定";
    EXPECT_FALSE(Find("TipsView/Frame/Buttons/BtnCancel").activeSelf());

    // The longest question the flow asks reads on one line, without a lone character wrapped below.
    view->ShowMessageBox("下载更新", "检测到大小为1023.99 MB的内容需要更新 是否开始下载", "确定", "", [](bool) {});
    // Preferred width and rectangle width are both in the element's own units, so the comparison
    // needs neither the scale factor nor a new frame.
    auto* content = Find("TipsView/Frame/DesContent").GetComponent<host::Text>();
    EXPECT_LE(content->preferredWidth(), Find("TipsView/Frame/DesContent").rectTransform()->rect().width);
}

// Uses one rectangle for two boxes shown in turn, the second replacing the first without closing
// it. An exact zero is possible because the panel behind the title, about (31, 38, 64), is far
// below the ink threshold.
TEST_F(LoginViewRenderTest, ChineseGlyphsHaveInkAndAnEmptyTitleHasNone) {
    Open(1280, 720);
    view->ShowMessageBox("", "", "确定", "", [](bool) {});
    const Rect title = ScreenRect("TipsView/Frame/DesTitle");
    EXPECT_EQ(Count(Render(), title, Ink), 0);
    view->ShowMessageBox("版本更新", "当前版本 1.4.0", "确定", "", [](bool) {});
    EXPECT_GT(Count(Render(), title, Ink), 150);
}

// What fits and what stays readable, from a small phone held either way to a large desktop.
TEST_F(LoginViewRenderTest, LaysOutLegiblyAtPhoneAndDesktopSizes) {
    struct Size {
        int width, height;
    };
    // The shapes run from a tall 0.45 (1080 by 2400) to a wide 2.37 (2560 by 1080), so both width
    // and height get their turn as the tight side.
    const Size sizes[] = {{1080, 2400}, {750, 1334}, {640, 1136}, {2400, 1080}, {1334, 750},
                          {1920, 1080}, {1280, 720}, {1024, 768}, {2560, 1080}};
    for (const auto [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // The view of the round before must be gone at once, since Open builds the next one
        // straight away and two would share the screen. In the first round there is none.
        if (root) host::Object::DestroyImmediate(root);
        Open(width, height);
        // The message box and the age tips are open together, so one pass can measure both along
        // with the view behind them.
        view->ShowMessageBox("提示", "网络连接似乎出了点问题", "确定", "取消", [](bool) {});
        view->OpenAgeTips();
        // Only the step inside Render matters here; the picture is dropped, as the checks below
        // use the layout.
        Render();
        const Rect screen{0, 0, static_cast<float>(width), static_cast<float>(height)};
        // Half a pixel is allowed on the four sides for rounding in the layout.
        auto inside = [&](const Rect& r) {
            return r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= screen.width + 0.5f &&
                   r.y + r.height <= screen.height + 0.5f;
        };
        for (const char* path : {"TipsView/Frame", "AgeTipsView/Panel", "LoginUpdatePanel", "BtnAgeTips", "DesVersion",
                                 "ViewPanel/DesInfo_BeiAn", "Title"})
            EXPECT_TRUE(inside(ScreenRect(path))) << path << " leaves the screen";
        // The smallest text (the notices) is still at least 13 pixels tall, the box's 19; on a
        // large screen nothing is blown up beyond what a phone held sideways shows.
        EXPECT_GE(15 * ScaleFactor(), 13);
        // This asks for a scale of at least 19/22, about 0.864. The line before asks for 13/15,
        // about 0.867, and is the stricter of the two.
        EXPECT_GE(22 * ScaleFactor(), 19);
        EXPECT_LE(ScaleFactor(), 1.5f + 1e-4f);
        // The box leaves the progress bar and the title where they are, and its buttons side by side.
        const Rect cancel = ScreenRect("TipsView/Frame/Buttons/BtnCancel");
        const Rect confirm = ScreenRect("TipsView/Frame/Buttons/BtnConfirm");
        EXPECT_LT(cancel.x + cancel.width, confirm.x);
        EXPECT_FLOAT_EQ(cancel.y, confirm.y);
        // With y growing upwards, the title's lower edge must be above the upper edge of the
        // progress panel.
        EXPECT_GT(ScreenRect("Title").y, ScreenRect("LoginUpdatePanel").y + ScreenRect("LoginUpdatePanel").height);
        // The notices at the foot do not run into each other.
        auto* filing = Find("ViewPanel/DesInfo_BeiAn").GetComponent<host::Text>();
        auto* version = Find("DesVersion").GetComponent<host::Text>();
        filing->text = FilingNoticeSetting::Current().TextFor("android_pt");
        version->text = "10.24.100";
        // The notice is measured from the left edge of its rectangle and the version back from its
        // right edge, so it is the texts that are compared and not their boxes. Preferred widths
        // are scaled to pixels first: 200 units at 1.5 reach 300 pixels. At least 16 pixels must
        // stay free between them.
        const float filingEnd = ScreenRect("ViewPanel/DesInfo_BeiAn").x + filing->preferredWidth() * ScaleFactor();
        const Rect versionRect = ScreenRect("DesVersion");
        const float versionStart = versionRect.x + versionRect.width - version->preferredWidth() * ScaleFactor();
        EXPECT_LT(filingEnd + 16, versionStart);

        // The consent screen, shown first, fits the same screens.
        auto consentText = host::Application::ReadPackagedFile("Login/Consent.prefab");
        // This instance is separate from root, so ScreenRect cannot find its parts and the corners
        // are read from it directly below.
        auto* consent = host::Instantiate(*host::ObjectTemplate::Parse(*consentText, "Consent"));
        Render();
        for (const char* path : {"Panel", "Panel/Body", "Panel/Buttons/BtnAgree", "Panel/Links/BtnPrivacyPolicy"}) {
            const auto corners = consent->transform().Find(path)->sceneObject().rectTransform()->GetWorldCorners();
            EXPECT_TRUE(inside({corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y}))
                << "consent " << path << " leaves the screen";
        }
        // Removed within the round, so that the next size starts without it; the login view is
        // left for the check at the top of the loop.
        host::Object::DestroyImmediate(consent);
    }
}

// Takes the consent screen through real scene loading and injected clicks, with no Open. The
// language is stored before the scene loads, so it is there when the screen picks its texts.
TEST_F(LoginViewRenderTest, TheConsentScreenSpeaksTheStoredLanguageAndAgreesOnAClick) {
    host::Screen::SetResolution(1280, 720);
    engine().Service<host::RenderPipeline>().SetScreenSize(1280, 720);
    GameStorage::SetString(GameMgr::StoreLanguageKey, "English");
    auto& scenes = host::SceneManager::Current();
    scenes.RegisterBuiltIn("login", [](host::Scene&) {
        auto text = host::Application::ReadPackagedFile("Login/Consent.prefab");
        host::Instantiate(*host::ObjectTemplate::Parse(*text, "Consent"));
    });
    // An empty scene is enough: agreeing needs somewhere to go, and its name shows that the change
    // took place.
    scenes.RegisterBuiltIn("login_game", [](host::Scene&) {});
    scenes.LoadScene(0);
    Step();
    // Pointing root at the loaded object makes Find, ScreenRect and Render usable for this screen
    // too.
    root = host::SceneObject::Find("Consent");
    ASSERT_NE(root, nullptr);
    const Image frame = Render();
    EXPECT_EQ(Find("Panel/Title").GetComponent<host::Text>()->text, "User Agreement and Privacy Policy");
    EXPECT_EQ(Find("Panel/Buttons/BtnAgree/Label").GetComponent<host::Text>()->text, "Agree");
    EXPECT_GT(Count(frame, ScreenRect("Panel/Body"), Ink), 1000);

    const Rect privacy = ScreenRect("Panel/Links/BtnPrivacyPolicy");
    // The click is in screen pixels, as ScreenRect gives them, and takes effect in the step after
    // it. Exactly one opened page is expected, so it must not reach another link.
    host::Input::InjectClick({privacy.x + privacy.width / 2, privacy.y + privacy.height / 2});
    Step();
    EXPECT_EQ(host::Application::openedURLs(), std::vector<std::string>{"https://resident.example/privacy-policy"});

    const Rect agree = ScreenRect("Panel/Buttons/BtnAgree");
    host::Input::InjectClick({agree.x + agree.width / 2, agree.y + agree.height / 2});
    // Two steps leave time for the click to be handled and for the scene change that it asks for.
    Step(2);
    EXPECT_TRUE(GameStorage::HasKey("PermissionAgree"));
    EXPECT_EQ(host::SceneManager::GetActiveScene().name(), "login_game");
}

}  // namespace

}  // namespace resident
