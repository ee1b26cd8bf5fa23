/*
 * Checks that scenes listed in Scenes/SceneList.json are registered and build their root objects
 * from templates. The fixture points the application at a temporary folder holding two templates,
 * each test writes its own list there, and scenes are then loaded by name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/Errors.h"
#include "host/app/Application.h"
#include "host/scene/SceneManager.h"
#include "host/scene/SceneObject.h"
#include "startup/BuiltInSceneList.h"
#include "support/EngineFixture.h"

namespace resident {

namespace {

class BuiltInSceneListTest : public host::test::EngineFixture {
protected:
    BuiltInSceneListTest() {
        // Starts from the current settings so that only the asset folder changes.
        host::ApplicationSettings settings = host::Application::settings();
        settings.streamingAssetsPath = app_.path();
        host::Application::Configure(settings);
        Write("Roots/A.prefab", R"({"name": "A"})");
        Write("Roots/B.prefab", R"({"name": "B"})");
    }
    // Parent folders are created first, since ofstream does not create them. The stream is a
    // temporary, so the file is closed before the settings are applied again.
    void Write(const std::string& file, const std::string& text) {
        std::filesystem::create_directories((app_.path() / file).parent_path());
        std::ofstream(app_.path() / file) << text;
        host::Application::Configure(host::Application::settings());
    }
    std::vector<std::string> RootsOf(const std::string& scene) {
        host::SceneManager::Current().LoadScene(scene);
        // The new scene's roots are read after a frame has run.
        Step();
        std::vector<std::string> names;
        for (auto* root : host::SceneManager::GetActiveScene().GetRootObjects()) names.push_back(root->name());
        return names;
    }

    host::test::TempDir app_;
};

TEST_F(BuiltInSceneListTest, AScenesRootsComeFromItsTemplatesInOrder) {
    Write("Scenes/SceneList.json", R"({"scenes": [
        {"name": "one", "template": "Roots/A.prefab"},
        {"name": "two", "templates": ["Roots/B.prefab", "Roots/A.prefab"]},
        {"name": "gap", "templates": ["Roots/Missing.prefab", "Roots/B.prefab"]}]})");
    // Counts scenes, not templates: "gap" is included although one of its files does not exist.
    EXPECT_EQ(BuiltInSceneList::Register(host::SceneManager::Current()), 3);
    EXPECT_EQ(RootsOf("one"), std::vector<std::string>{"A"});
    EXPECT_EQ(RootsOf("two"), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(RootsOf("gap"), std::vector<std::string>{"B"}) << "a missing root leaves the others";
    EXPECT_TRUE(log().Contains(host::LogLevel::Error, "no template Roots/Missing.prefab"));
}

TEST_F(BuiltInSceneListTest, AListEntryNeedsATemplateInsideTheFolder) {
    // In turn: no template at all, a path climbing out of the folder, and an absolute path. A
    // single bad entry makes the whole read fail.
    for (const char* entry : {R"({"name": "none"})", R"({"name": "out", "templates": ["../A.prefab"]})",
                              R"({"name": "abs", "template": "/etc/A.prefab"})"}) {
        Write("Scenes/SceneList.json", std::string(R"({"scenes": [)") + entry + "]}");
        EXPECT_THROW(BuiltInSceneList::Read(), host::InvalidDataError) << entry;
    }
}

}  // namespace

}  // namespace resident
