/*
 * Parses the ResMgr template from the application folder, instantiates it and checks that its
 * manager carries a fully transparent placeholder sprite and texture. The constructor sets the
 * packaged-file path and registers the ResMgr type first, because reading the file and finding the
 * component depend on them.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "host/app/Application.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TemplateInstantiator.h"
#include "host/scene/SceneObject.h"
#include "resources/ResMgr.h"
#include "support/EngineFixture.h"

namespace resident {

namespace {

// Without the environment variable the root is found from this file: tests/resources, then tests,
// then the root, which is three parent steps.
std::filesystem::path AppFolder() {
    if (const char* root = std::getenv("RESIDENT_SOURCE_DIR")) return std::filesystem::path(root) / "app";
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "app";
}

class BuiltinResMgrTemplate : public host::test::EngineFixture {
protected:
    BuiltinResMgrTemplate() {
        host::ApplicationSettings settings;
        settings.streamingAssetsPath = AppFolder();
        settings.persistentDataPath = dataDir();
        host::Application::Configure(std::move(settings));
        ResMgr::RegisterType();
    }
};

TEST_F(BuiltinResMgrTemplate, CarriesTransparentPlaceholders) {
    auto text = host::Application::ReadPackagedFile("ResMgr.prefab");
    ASSERT_TRUE(text) << "the application folder ships the template";
    auto objectTemplate = host::ObjectTemplate::Parse(*text, "ResMgr");
    host::SceneObject* instance = host::Instantiate(*objectTemplate);
    ASSERT_NE(instance, nullptr);
    auto* resMgr = instance->GetComponent<ResMgr>();
    ASSERT_NE(resMgr, nullptr);
    ASSERT_NE(resMgr->Empty.get(), nullptr);
    ASSERT_NE(resMgr->EmptyTexture.get(), nullptr);
    EXPECT_EQ(resMgr->Empty->texture()->image().width, 4);
    for (const auto* texture : {resMgr->Empty->texture(), resMgr->EmptyTexture.get()}) {
        const auto& image = texture->image();
        // An empty image would let the pixel loops run zero times and pass, hence the hard stop.
        ASSERT_FALSE(image.empty());
        // Component 3 is the alpha value.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) EXPECT_EQ(image.at(x, y)[3], 0) << "transparent";
    }
    EXPECT_FALSE(log().Contains(host::LogLevel::Warning, "missing packaged file"));
}

}  // namespace

}  // namespace resident
