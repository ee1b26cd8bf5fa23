#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "PackedContent.h"
#include "crates/AssetStore.h"
#include "crates/AssetTypes.h"
#include "crates/Crates.h"
#include "floatingtext/DamageTextGlyphAtlas.h"
#include "host/graphics/Image.h"
#include "host/scene/SceneObject.h"
#include "resources/ResMgr.h"
#include "startup/GameMgr.h"

namespace resident::resources_test {

namespace fs = std::filesystem;

inline void Write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline void WritePng(const fs::path& path) {
    host::Image image(8, 8, 4);
    for (auto& p : image.pixels) p = 200;
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(image.WritePng(path));
}

// A packed content tree in the package's cache, a ResMgr that has read its
// asset list, and GameMgr's registry pointing at it. Views: MainView and
// OtherView. Atlases: Fast (sprites b, c; a view atlas), Slow (sprite a) and
// Common (empty-通用). Fonts: the glyph atlas English. Bundles named in `Deferred()` are left on
// the "server" (a file:// folder), so loads from them fetch first and end frames later than loads
// from downloaded bundles.
class ContentFixture : public PackedContent {
protected:
    ContentFixture() : PackedContent(WriteSource) {}

    std::set<std::string> Deferred() const override { return {"zpak_ui_slow", "zpak_ui_views"}; }

    void SetUp() override {
        DownloadContent();
        if (HasFatalFailure()) return;
        holder_ = host::SceneObject::Create("ResMgr");
        resMgr_ = holder_->AddComponent<ResMgr>();
        GameMgr::ResMgr = resMgr_;
        if (!InitialiseResMgr()) return;
        auto initial = Run(resMgr_->Initial());
        ASSERT_TRUE(initial && *initial);
    }

    virtual bool InitialiseResMgr() const { return true; }

    void RunUntil(const std::function<bool()>& done) {
        ASSERT_TRUE(host::test::RunFramesUntil([&] { Step(); }, done, 10));
    }

    // The task's result, or nothing when it did not finish in time.
    template <class T>
    std::optional<T> Run(host::Task<T> task) {
        if (!host::test::RunFramesUntil([&] { Step(); }, [&] { return task.isCompleted(); }, 10)) return std::nullopt;
        return task.result();
    }

    // Runs a task without a result to its end; false when it did not end in time.
    bool Finish(const host::Task<void>& task) {
        return host::test::RunFramesUntil([&] { Step(); }, [&] { return task.isCompleted(); }, 10);
    }

    static crates::AssetStore& store() { return crates::Crates::store(); }

    // Runs frames so deferred destruction and hold releases happen, then
    // tells whether the package holds anything at all.
    bool NothingHeld() {
        Step();
        return store().liveHandleCount() == 0 && store().loadedBundleCount() == 0;
    }

private:
    static void WriteSource(const fs::path& source) {
        Write(source / "Assets/zPak/Main/Config.txt", "config");
        Write(source / "Assets/zPak/UI/Views/MainView.prefab",
              R"({"name": "MainView", "children": [{"name": "Icon"}]})");
        Write(source / "Assets/zPak/UI/Other/OtherView.prefab", R"({"name": "OtherView"})");
        Atlas(source / "Assets/zPak/UI/Fast", "Fast", {"b", "c"}, true);
        Atlas(source / "Assets/zPak/UI/Slow", "Slow", {"a"}, false);
        Atlas(source / "Assets/zPak/UI/Common", "Common", {"empty-通用"}, false);
        Game::FloatingText::DamageTextGlyphAtlas glyphs("English");
        glyphs.SetBuildData("English", Game::FloatingText::DamageTextGlyphAtlas::CurrentSchemaVersion, "source",
                            nullptr, nullptr, {}, {});
        Write(source / "Assets/zPak/Fonts/English.glyphatlas", glyphs.Serialize("EnglishAtlas.png", ""));
        WritePng(source / "Assets/zPak/Fonts/EnglishAtlas.png");
    }

    static void Atlas(const fs::path& dir, const std::string& name, std::initializer_list<std::string> sprites,
                      bool uiAtlas) {
        WritePng(dir / (name + ".png"));
        std::string list;
        int x = 0;
        for (const auto& sprite : sprites) {
            if (!list.empty()) list += ",";
            list += R"({"name": ")" + sprite + R"(", "rect": [)" + std::to_string(x) + ", 0, 2, 2]}";
            x += 2;
        }
        Write(dir / (name + ".spriteatlas"), R"({"texture": ")" + name + R"(.png", "uiAtlas": )" +
                                                 (uiAtlas ? "true" : "false") + R"(, "sprites": [)" + list + "]}");
    }
};

}  // namespace resident::resources_test
