/*
 * Checks the application-wide state: platform flags, frame rate, quitting, opened addresses and
 * system language. That state is static, so the fixture's constructor configures the defaults
 * again before each test. Frame rate and quit requests go through to the running engine, so the
 * tests that replace the engine shut the first one down before they make the next. Environment
 * variables are changed through scoped guards that put the old values back in reverse order.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/Errors.h"
#include "host/app/Application.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

// Sets (or, with no value, removes) an environment variable for one scope.
class ScopedEnv {
public:
    // The name is kept as a pointer and read again by the destructor, so it must outlive the
    // guard; the callers pass literals.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before the variable changes, because the pointer from getenv may
        // not stay valid after setenv or unsetenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Guards on the same variable may be nested: each restores what it found, and reverse
    // destruction leads back to the first value. A variable that was absent is removed again, not
    // set to empty.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the variable a second time, at the wrong moment.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// With WNOHANG the call does not block. It gives 0 for a child still running and a process id for
// one that has ended, and both count as spawned; just -1 with ECHILD means there are no children.
bool SpawnedAnyChild() {
    int status = 0;
    return !(waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD);
}

class ApplicationTest : public test::EngineFixture {
protected:
    ApplicationTest() { Application::Configure({}); }

    static void ConfigureAs(RuntimePlatform platform, bool isEditor = false) {
        ApplicationSettings settings;
        settings.platform = platform;
        settings.isEditor = isEditor;
        Application::Configure(settings);
    }
};

TEST_F(ApplicationTest, PlatformDecidesTheEditorAndMobileBranches) {
    struct Case {
        RuntimePlatform platform;
        bool editorFlag;
        bool isEditor;
        bool isMobile;
    };
    // The last row combines both flags: Android with the editor flag set reports an editor and
    // stays mobile. The editor platforms count as editors without the flag.
    const Case cases[] = {
        {RuntimePlatform::Android, false, false, true},        {RuntimePlatform::IPhonePlayer, false, false, true},
        {RuntimePlatform::WindowsPlayer, false, false, false}, {RuntimePlatform::WebGLPlayer, false, false, false},
        {RuntimePlatform::LinuxPlayer, false, false, false},   {RuntimePlatform::LinuxEditor, false, true, false},
        {RuntimePlatform::WindowsEditor, false, true, false},  {RuntimePlatform::OSXEditor, false, true, false},
        {RuntimePlatform::Android, true, true, true},
    };
    for (const auto& c : cases) {
        ConfigureAs(c.platform, c.editorFlag);
        EXPECT_EQ(Application::platform(), c.platform);
        EXPECT_EQ(Application::isEditor(), c.isEditor) << ToString(c.platform);
        EXPECT_EQ(Application::isMobilePlatform(), c.isMobile) << ToString(c.platform);
    }
}

TEST_F(ApplicationTest, TargetFrameRateFollowsTheEngineAndEndsWithIt) {
    Application::setTargetFrameRate(30);
    EXPECT_EQ(engine().targetFrameRate, 30);
    // The rate is changed on the engine and read through Application, which shows that there is
    // one value and not two copies.
    engine().targetFrameRate = 45;
    EXPECT_EQ(Application::targetFrameRate(), 45);
    EXPECT_TRUE(Application::isPlaying());

    ShutDown();
    EXPECT_FALSE(Application::isPlaying());
    EXPECT_THROW(Application::setTargetFrameRate(20), InvalidOperationError) << "there is nothing to pace";
    Engine next(std::make_unique<ManualClock>());
    EXPECT_EQ(Application::targetFrameRate(), 60) << "a new engine starts from the default";
}

TEST_F(ApplicationTest, QuitStopsTheEngineAndIsRecordedUntilTheNextEngine) {
    EXPECT_FALSE(Application::quitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_TRUE(engine().quitRequested());
    // Run returns the number of frames it ran, which is 0 of the 5 asked for.
    EXPECT_EQ(engine().Run(5), 0) << "no frame runs after quit";

    ShutDown();
    Engine next(std::make_unique<ManualClock>());
    EXPECT_FALSE(Application::quitRequested());
    Application::Configure({});
    Application::Quit();
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_TRUE(next.quitRequested());
}

TEST_F(ApplicationTest, OpenURLKeepsTheRecentAddressesAndLaunchesNothingHere) {
    // The opt-in is set here so that the missing display is what keeps a browser from launching.
    ScopedEnv optIn("RESIDENT_OPEN_URLS", "1");
    ScopedEnv noX("DISPLAY", std::nullopt);
    ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    ConfigureAs(RuntimePlatform::LinuxPlayer);
    // Three more than the list keeps, so the addresses numbered 0, 1 and 2 drop out and number 3
    // becomes the oldest.
    const std::size_t total = Application::kOpenedUrlsKept + 3;
    for (std::size_t i = 0; i < total; ++i) Application::OpenURL("https://example.com/page?n=" + std::to_string(i));

    const auto& urls = Application::openedURLs();
    ASSERT_EQ(urls.size(), Application::kOpenedUrlsKept);
    EXPECT_EQ(urls.front(), "https://example.com/page?n=3");
    EXPECT_EQ(urls.back(), "https://example.com/page?n=" + std::to_string(total - 1));
    EXPECT_FALSE(SpawnedAnyChild()) << "no display: nothing to open a browser on";

    // With a display and the opt-in both present, the Android platform is the one condition left
    // that prevents a launch.
    ScopedEnv display("DISPLAY", ":0");
    ConfigureAs(RuntimePlatform::Android);
    Application::OpenURL("https://example.com/android");
    EXPECT_FALSE(SpawnedAnyChild()) << "only the Linux desktop hands addresses to xdg-open";
    {
        // Now the platform and the display would allow a launch, and the opt-in alone is missing.
        ScopedEnv optOut("RESIDENT_OPEN_URLS", std::nullopt);
        // Configuring also empties the list of addresses, which is why the Linux address stands
        // alone below.
        ConfigureAs(RuntimePlatform::LinuxPlayer);
        Application::OpenURL("https://example.com/linux");
        EXPECT_FALSE(SpawnedAnyChild()) << "launching needs the explicit opt-in";
        EXPECT_EQ(Application::openedURLs(), std::vector<std::string>{"https://example.com/linux"});
    }
}

TEST_F(ApplicationTest, SystemLanguageComesFromTheEnvironmentUnlessConfigured) {
    // LC_ALL is removed first because a value from the machine running the test would override the
    // two set below.
    ScopedEnv all("LC_ALL", std::nullopt);
    ScopedEnv messages("LC_MESSAGES", "ja_JP.UTF-8");
    ScopedEnv lang("LANG", "zh_CN.UTF-8");
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Japanese) << "LC_MESSAGES comes before LANG";
    {
        ScopedEnv override("LC_ALL", "ko_KR.UTF-8");
        EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Korean) << "LC_ALL overrides both";
    }
    // A second guard on the same variable makes it empty rather than absent, so the lookup must go
    // on to LANG.
    ScopedEnv emptyMessages("LC_MESSAGES", "");
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::ChineseSimplified) << "empty values are skipped";

    ApplicationSettings settings;
    settings.systemLanguage = SystemLanguage::French;
    Application::Configure(settings);
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::French);
}

}  // namespace
}  // namespace resident::host
