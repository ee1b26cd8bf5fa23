/*
 * Boots the startup scene with a main-logic delivery the test has prepared, and follows GameMgr
 * until the entry object runs, the load is refused or the game quits. Content, keys and settings
 * are put in place before Boot; after that RunUntil and Step drive the loop, while log lines,
 * recorded boxes and the mapped image show how far it came. The loaded-code count, the type
 * registry, GameMgr's statics and the application settings are process-wide state that these cases
 * read or change. The last fixture skips the boot and calls LoginUpdateFinish on a controller of
 * its own.
 */
#include <gtest/gtest.h>

#include "host/codeload/CodeLoader.h"
#include "host/object/TypeRegistry.h"
#include "host/text/Format.h"
#include "startup/HandOverFixture.h"

namespace resident {

namespace {

using startup_test::MainLogicContent;
using startup_test::MainLogicImageMapped;
using startup_test::RecordingLoginView;

// Gives the suite its own name and serves as the base of the parameterized and second-pass
// fixtures below.
class HandOverTest : public startup_test::HandOverFixture {};

// The object the controller placed for the main logic, or null.
host::SceneObject* EntryObject() {
    // The root is absent until a controller has set it up, so callers can poll this from the first
    // frame on.
    auto* root = GameMgr::RootSceneObject.get();
    if (!root) return nullptr;
    // Direct children alone are searched and the first match wins; an entry object placed deeper
    // would read as null.
    for (auto* child : root->transform().children())
        if (child->sceneObject().name() == GameMgr::HotfixGameStart) return &child->sceneObject();
    return nullptr;
}

TEST_F(HandOverTest, ColdStartInMainModeLoadsTheSignedModuleFromMemoryAndReachesTheEntryObject) {
    Serve(MainLogic());
    // A mapping left from earlier would make the later check for a mapped image pass without any
    // load.
    ASSERT_FALSE(MainLogicImageMapped());
    Boot("main");
    ASSERT_EQ(GameMgr::Instance->CurrentStartMode, StartMode::FromMain);
    ASSERT_TRUE(RunUntil([&] { return EntryStarted(); }))
        << "no entry; errors: " << log().lines(host::LogLevel::Error).size();
    // The entry's start and its place under the root are awaited separately, so the checks below
    // don't rely on both showing in the same step.
    EXPECT_TRUE(RunUntil([&] { return EntryObject() != nullptr; }));

    // The module came from the sealed memory file, and its component type is registered.
    EXPECT_TRUE(MainLogicImageMapped());
    // The delivery comes in several parts, yet they make up one module.
    EXPECT_EQ(host::codeload::CodeLoader::LoadedCount(), 1);
    EXPECT_TRUE(GameMgr::LoadedCLR);
    ASSERT_NE(host::TypeRegistry::Find("DemoGameStart"), nullptr);
    host::SceneObject* entry = EntryObject();
    ASSERT_NE(entry, nullptr);
    // The test doesn't link against the module's own class, so it asks for the base type and
    // identifies the component by its registered name.
    auto* component = entry->GetComponent<host::Component>();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(host::TypeRegistry::TypeNameOf(*component), "DemoGameStart");
    EXPECT_TRUE(log().Contains("[Demo] GameMgr::NC reached, GameMgr::ResMgr reached"));
    EXPECT_TRUE(LoadFailures().empty());

    const std::vector<std::string> milestones = Milestones();
    const std::vector<std::string> expected{"ResMgr Initial Start",
                                            "ResMgr Versions.InitializeAsync Finished",
                                            "ResMgr Initial Finished",
                                            "GameMgr Load Program Start",
                                            "GameMgr Load Program Download Finished",
                                            "GameMgr Load Program Load Finished",
                                            "GameMgr Main Start",
                                            "GameMgr Main download finish"};
    // Searches for an ordered subsequence: each search starts where the last one matched, so other
    // milestones may lie between. If "GameMgr Main Start" came before "GameMgr Load Program
    // Start", its search would begin past it and run to the end.
    auto at = milestones.begin();
    for (const auto& milestone : expected) {
        at = std::find(at, milestones.end(), milestone);
        ASSERT_NE(at, milestones.end()) << milestone << " missing or out of order";
    }
    // Unlike the milestones, the phases are compared exactly, so an extra or repeated one fails as
    // well.
    EXPECT_EQ(phases().phases, (std::vector<std::string>{"loadasset_gamemain_star", "loadasset_gamemain_end",
                                                         "loadobj_hotfix_star", "loadobj_hotfix_end"}));
}

TEST_F(HandOverTest, ThreePartsShareTheLoadingBarAndReachItsEndOnlyWhenAllAreIn) {
    Serve(MainLogic(3));
    Boot("main");
    std::vector<std::pair<std::string, float>> posts;
    // The handler is added after Boot, when the notification centre can be reached, and before the
    // loop is run on, so that the opening 0.00 % post is caught too.
    GameMgr::NC->Add(host::Owner::Plain(this), GameMgr::LoadNotify, std::function<void(Notify&)>([&](Notify& n) {
                         if (!n.data || n.data->Get<std::string>("key") != GameMgr::LoadNotify_Key_LoadHotfix) return;
                         // A post without a progress value is recorded as -1, which then fails the
                         // check against a starting level of 0.
                         posts.emplace_back(n.data->Get<std::string>("msg").value_or(""),
                                            n.data->Get<float>("progress").value_or(-1));
                     }));
    ASSERT_TRUE(RunUntil([&] { return EntryStarted(); }));
    // Four posts are the least that three parts can give: 0, one third, two thirds and full.
    ASSERT_GE(posts.size(), 4u);
    // Each part is a third of the stage: the bar moves in thirds, never back,
    // and is full only once all three parts are in.
    float last = 0;
    for (const auto& [message, progress] : posts) {
        EXPECT_GE(progress, last) << message;
        last = progress;
        if (message == "启动中") continue;
        // One third times three rounds to 1 and passes, while a half gives 1.5 and fails. The
        // tolerance absorbs float error in the thirds.
        const float thirds = progress * 3;
        EXPECT_NEAR(thirds, std::round(thirds), 1e-5) << message;
        // The percentage is formatted first and then put into the text: a progress of one third
        // gives "33.33 %" and so "正在启动33.33 %".
        EXPECT_EQ(message, host::Format("正在启动{0}", host::Format("{0:P2}", progress)));
    }
    EXPECT_EQ(posts.front().first, "正在启动0.00 %");
    // The comparison is exact on purpose: a bar that ends a rounding error short of 1 doesn't
    // count as full. The first full post must still carry the percentage, which puts the closing
    // "启动中" after it.
    const auto full = std::find_if(posts.begin(), posts.end(), [](const auto& p) { return p.second == 1.0f; });
    ASSERT_NE(full, posts.end());
    EXPECT_EQ(full->first, "正在启动100.00 %");
    EXPECT_EQ(std::count(posts.begin(), posts.end(), std::pair<std::string, float>{"启动中", 1.0f}), 1);
    EXPECT_TRUE(std::any_of(posts.begin(), posts.end(), [](const auto& p) { return p.first == "正在启动33.33 %"; }));
    EXPECT_TRUE(std::any_of(posts.begin(), posts.end(), [](const auto& p) { return p.first == "正在启动66.67 %"; }));
}

// One row of the table of bad deliveries: how to break it and what the refusal must say.
struct Spoiled {
    const char* name;
    // Gets the content and the fixture, since the fault may lie in the delivery or in the
    // application folder.
    std::function<void(MainLogicContent&, startup_test::HandOverFixture&)> spoil;
    const char* failure;  // part of the error line
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Spoiled. Without it a failing case would be shown as raw bytes.
void PrintTo(const Spoiled& spoiled, std::ostream* out) {
    *out << spoiled.name;
}

// WithParamInterface adds the parameter to an existing fixture; TestWithParam would bring in a
// second Test base.
class RefusedHandOver : public HandOverTest, public ::testing::WithParamInterface<Spoiled> {};

// Each spoiled delivery is refused before anything of the image is mapped:
// two failures retry silently, the third asks the player, and closing the box retries.
TEST_P(RefusedHandOver, IsRefusedBeforeAnythingIsMappedAndTheThirdFailureAsks) {
    MainLogicContent content = MainLogic();
    // The fault is in place before the content is served, so the first attempt meets it and so
    // does each retry.
    GetParam().spoil(content, *this);
    Serve(content);
    auto* view = RecordingLoginView::Create();
    Boot("main");
    ASSERT_TRUE(RunUntil([&] { return view->HasOpenBox(); })) << GetParam().name;

    const auto failures = LoadFailures();
    ASSERT_EQ(failures.size(), 2u) << "the box comes with the third failure, before its line";
    // The reason is checked on each line, so a delivery refused on other grounds than the intended
    // one fails the case.
    for (const auto& line : failures) EXPECT_NE(line.find(GetParam().failure), std::string::npos) << line;
    ASSERT_EQ(view->boxes.size(), 1u);
    EXPECT_EQ(view->boxes[0].title, "提示");
    EXPECT_EQ(view->boxes[0].content, "请检查您的网络");
    EXPECT_EQ(view->boxes[0].confirm, "确定");
    EXPECT_EQ(view->boxes[0].cancel, "");
    EXPECT_FALSE(MainLogicImageMapped());
    EXPECT_EQ(host::codeload::CodeLoader::LoadedCount(), 0);
    EXPECT_EQ(host::TypeRegistry::Find("DemoGameStart"), nullptr);

    // The box holds the loop; closing it writes the third line and tries again.
    Step(30);
    EXPECT_EQ(LoadFailures().size(), 2u);
    view->Confirm();
    ASSERT_TRUE(RunUntil([&] { return view->boxes.size() == 2 && view->HasOpenBox(); }));
    // Lines one and two came from the silent tries and line three from closing the first box. The
    // fourth failure opens the second box at once; had the count of silent tries begun again,
    // there would be five lines by now.
    EXPECT_EQ(LoadFailures().size(), 3u);
    EXPECT_FALSE(MainLogicImageMapped());
    EXPECT_FALSE(EntryStarted());
}

// Flips a single bit, so the byte is sure to change while the length stays the same. The index
// must lie inside the part.
void FlipByte(crates::pack::MainLogicAsset& asset, std::size_t at) {
    asset.data[at] ^= 0x40;
}

INSTANTIATE_TEST_SUITE_P(
    Deliveries, RefusedHandOver,
    ::testing::Values(Spoiled{"tampered part", [](auto& c, auto&) { FlipByte(c.Find("GameMain_1"), 100); },
                              "does not match the digest of the signed record"},
                      Spoiled{"wrong key", [](auto&, auto& f) { f.ReplaceKeyInAppFolder(); },
                              "the signature does not match the application's key"},
                      Spoiled{"missing signature", [](auto& c, auto&) { c.Drop("GameMain_Record"); },
                              "is missing and the application folder allows only signed code"},
                      Spoiled{"truncated part",
                              [](auto& c, auto&) {
                                  // Taking bytes off the end changes the length, so this case
                                  // expects the size complaint and not the digest one.
                                  auto& part = c.Find("GameMain_2").data;
                                  part.resize(part.size() - 100);
                              },
                              "the signed record says"},
                      Spoiled{"forged size",
                              [](auto& c, auto&) {
                                  // The trailer claims nearly 2 GB; the record knows better.
                                  auto& part = c.Find("GameMain_2").data;
                                  // Written over the last four bytes, lowest first: 2,000,000,000
                                  // is 0x77359400 and becomes 00 94 35 77. The part keeps its
                                  // length, so it is the digest that gives it away.
                                  const std::uint32_t forged = 2'000'000'000u;
                                  for (int i = 0; i < 4; ++i)
                                      part[part.size() - 4 + i] = static_cast<std::uint8_t>(forged >> (8 * i));
                              },
                              "does not match the digest of the signed record"}),
    [](const auto& test) {
        // GoogleTest accepts letters, digits and underscores in a parameter name, so "tampered
        // part" becomes "tampered_part".
        std::string name = test.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(HandOverTest, UnsignedPartsLoadOnlyWhereTheApplicationFolderAllowsDevelopmentBuilds) {
    MainLogicContent content = MainLogic(2);
    content.Drop("GameMain_Record");
    Serve(content);
    // This call is what separates the test from the "missing signature" case above, where the same
    // dropped record leads to a refusal.
    AllowDevelopmentBuilds();
    Boot("main");
    ASSERT_TRUE(RunUntil([&] { return EntryStarted(); }));
    EXPECT_TRUE(log().Contains(host::LogLevel::Warning, "loading an unsigned main-logic image"));
    EXPECT_TRUE(MainLogicImageMapped());
}

// The editor has the main logic already (here: the developer's local build,
// loaded late on purpose): the entry object is asked for again, paced in real
// time, until its type exists.
TEST_F(HandOverTest, InTheEditorTheEntryObjectIsAskedForAgainUntilItsTypeExists) {
    Serve(MainLogic());
    // Works on a copy of the current settings, so the folders the fixture configured stay as they
    // are and just the platform changes.
    host::ApplicationSettings settings = host::Application::settings();
    settings.platform = host::RuntimePlatform::WindowsEditor;
    host::Application::Configure(settings);
    Boot("main");
    ASSERT_TRUE(RunUntil([&] { return log().Contains("State(GameMgr Main Start)"); }));
    Step(120);  // two seconds
    const auto misses = [&] {
        int count = 0;
        for (const auto& line : log().lines(host::LogLevel::Error))
            if (line.find("unknown component type 'DemoGameStart'") != std::string::npos) ++count;
        return count;
    };
    // Two seconds are 120 steps, so asking once a frame would give about 120 misses. Between two
    // and four means a wait of roughly half a second to a second between tries.
    EXPECT_GE(misses(), 2);
    EXPECT_LE(misses(), 4) << "paced, not once a frame";
    EXPECT_FALSE(log().Contains("State(GameMgr Load Program Start)")) << "the editor loads no parts";

    // Loading the build makes the type known, and the next paced try can then create the entry
    // object.
    host::codeload::CodeLoader::LoadLocalBuild(RESIDENT_DEMO_MODULE);
    ASSERT_TRUE(RunUntil([&] { return EntryStarted(); }));
    EXPECT_FALSE(MainLogicImageMapped()) << "a local build is opened from its file";
}

// Calls LoginUpdateFinish directly on a controller that believes the main logic is loaded, to see
// which way it goes for a channel and a view.
class SecondLoginUpdateFinish : public HandOverTest {
protected:
    // A controller of a later pass, on `channel`, in a process that has the main logic.
    GameMgr& Controller(const char* channel) {
        // The setting is copied before the channel is changed, so the shared object that others
        // may hold isn't altered.
        auto setting = std::make_shared<GamePackageSetting>(*GameConfig::GamePackageSetting());
        setting->ChannelId = channel;
        GameConfig::OverrideGamePackageSetting(setting);
        // The flag is static and stands for an earlier pass that loaded the parts; no module is
        // loaded here.
        GameMgr::LoadedCLR = true;
        auto* controller = host::SceneObject::Create("GameMgr")->AddComponent<GameMgr>();
        // Its own start stays out of the way: only LoginUpdateFinish is under test.
        controller->CurrentStartMode = StartMode::FromAssetTest;
        return *controller;
    }
};

TEST_F(SecondLoginUpdateFinish, OnThePublisherChannelGoesStraightToTheEntryObject) {
    Serve(MainLogic());
    auto* view = RecordingLoginView::Create();
    // The call is asynchronous and nobody awaits it, so the steps that follow are what carry it
    // forward.
    Controller("android_pt").LoginUpdateFinish().Forget();
    Step(3);
    EXPECT_TRUE(log().Contains("State(GameMgr Main Start)"));
    EXPECT_FALSE(log().Contains("State(GameMgr Load Program Start)")) << "the parts are not loaded again";
    EXPECT_TRUE(view->boxes.empty());
    EXPECT_FALSE(host::Application::quitRequested());
}

TEST_F(SecondLoginUpdateFinish, ElsewhereAsksForARestartAndQuitsWhenTheBoxCloses) {
    auto* view = RecordingLoginView::Create();
    Controller("android_other").LoginUpdateFinish().Forget();
    Step(3);
    EXPECT_FALSE(log().Contains("State(GameMgr Main Start)"));
    EXPECT_FALSE(log().Contains("State(GameMgr Load Program Start)"));
    ASSERT_EQ(view->boxes.size(), 1u);
    EXPECT_EQ(view->boxes[0].title, "提示");
    EXPECT_EQ(view->boxes[0].content, "检测到需要手动重新启动游戏");
    EXPECT_EQ(view->boxes[0].confirm, "关闭游戏");
    EXPECT_EQ(view->boxes[0].cancel, "");
    // The box alone must not quit the game; the request comes with the confirmation.
    EXPECT_FALSE(host::Application::quitRequested());
    view->Confirm();
    EXPECT_TRUE(host::Application::quitRequested());
}

TEST_F(SecondLoginUpdateFinish, WithoutALiveViewQuitsWithoutAWord) {
    auto* view = RecordingLoginView::Create();
    // Destroyed at once and not at the end of the frame, so the view is already gone when the
    // controller looks for it. The pointer must not be used afterwards.
    host::Object::DestroyImmediate(&view->sceneObject());
    // The channel is the one that goes straight to the entry object above, so the missing view
    // alone turns the outcome into a quit.
    Controller("android_pt").LoginUpdateFinish().Forget();
    Step(3);
    EXPECT_TRUE(host::Application::quitRequested());
    EXPECT_FALSE(log().Contains("State(GameMgr Main Start)"));
}

}  // namespace

}  // namespace resident
