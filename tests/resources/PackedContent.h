#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/NotificationCentre.h"
#include "crates/AssetStore.h"
#include "crates/Crates.h"
#include "host/scene/SceneObject.h"
#include "resources/ResMgr.h"
#include "startup/GameMgr.h"
#include "support/ContentDownload.h"
#include "support/ContentKey.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"
#include "tools/lib/ContentPacker.h"

namespace resident::resources_test {

// A content tree written by the test, packed, downloaded into the package's
// cache, and a ResMgr that has read its asset list, registered with a
// notification centre in GameMgr's registry. Over HTTP the content comes
// from a loopback server, and the bundles named in `Deferred()` stay on it
// until something loads from them.
class PackedContent : public host::test::EngineFixture {
public:
    static void Write(const std::filesystem::path& path, std::string_view text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

protected:
    using Source = std::function<void(const std::filesystem::path& source)>;

    explicit PackedContent(const Source& write, bool overHttp = false) {
        const auto source = temp_.path() / "source";
        write(source);
        crates::pack::PackOptions options;
        options.source = source;
        options.cdn = temp_.path() / "cdn";
        options.app = temp_.path() / "app";
        options.signingKey = crates::test::UseContentKey(temp_.path() / "key");
        crates::pack::ContentPacker::Pack(options);
        crates::CratesSettings::cacheFolder = temp_.path() / "cache";
        crates::CratesSettings::verifyMode = crates::VerifyMode::Size;
        crates::CratesSettings::autoUpdate = true;
        crates::CratesSettings::downloadURL = "file://" + options.cdn.string();
        if (overHttp) {
            server_ = std::make_unique<host::test::TestHttpServer>();
            for (const auto& entry : std::filesystem::recursive_directory_iterator(options.cdn)) {
                if (!entry.is_regular_file()) continue;
                std::ifstream in(entry.path(), std::ios::binary);
                server_->AddFile("/" + std::filesystem::relative(entry.path(), options.cdn).generic_string(),
                                 {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
            }
            crates::CratesSettings::downloadURL = server_->url("");
        }
        ResMgr::RegisterType();
    }

    // The engine's connections close before the server stops, so it does not wait out their keep-alive.
    ~PackedContent() override { ShutDown(); }

    // Bundle names (folder-derived, e.g. "zpak_audio_slow") not downloaded up front.
    virtual std::set<std::string> Deferred() const { return {}; }

    void SetUp() override {
        DownloadContent();
        if (HasFatalFailure()) return;
        holder_ = host::SceneObject::Create("Resident");
        nc_ = holder_->AddComponent<NotificationCentre>();
        GameMgr::NC = nc_;
        resMgr_ = holder_->AddComponent<ResMgr>();
        GameMgr::ResMgr = resMgr_;
        auto initial = resMgr_->Initial();
        ASSERT_TRUE(host::test::RunFramesUntil([&] { Step(); }, [&] { return initial.isCompleted(); }, 10));
        ASSERT_TRUE(initial.result());
    }

    void DownloadContent() {
        crates::test::DownloadMainContent([&] { Step(); }, Deferred());
    }

    template <class Op>
    void Await(const std::shared_ptr<Op>& op) {
        crates::test::AwaitOperation([&] { Step(); }, op);
    }

    // The task's result, or nothing when it did not finish within `frames` frames.
    template <class T>
    std::optional<T> Run(host::Task<T> task, int frames = 600) {
        for (int i = 0; i < frames && !task.isCompleted(); ++i) Step();
        if (!task.isCompleted()) return std::nullopt;
        return task.result();
    }

    // Steps frames of `dt` until `seconds` of unscaled time have passed.
    void StepFor(double seconds, double dt = 1.0 / 60) {
        const double until = engine().time().unscaledTime + seconds - 1e-9;
        while (engine().time().unscaledTime < until) Step(1, dt);
    }

    host::test::TempDir temp_;
    std::unique_ptr<host::test::TestHttpServer> server_;
    host::SceneObject* holder_ = nullptr;
    NotificationCentre* nc_ = nullptr;
    ResMgr* resMgr_ = nullptr;
};

}  // namespace resident::resources_test
