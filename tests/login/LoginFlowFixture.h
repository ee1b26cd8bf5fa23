#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crates/Crates.h"
#include "crates/CratesSettings.h"
#include "host/localization/Localization.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TemplateInstantiator.h"
#include "host/scene/SceneObject.h"
#include "host/scene/Transform.h"
#include "host/ui/Button.h"
#include "host/ui/Slider.h"
#include "host/ui/Text.h"
#include "login/LoginFixture.h"
#include "login/LoginTypes.h"
#include "login/LoginView.h"
#include "registry/GameConfig.h"
#include "resources/ResMgr.h"
#include "support/ContentKey.h"
#include "tools/lib/ContentPacker.h"

namespace resident::login_test {

// One "LoginView.LoadNotify" as posted.
struct ProgressPost {
    std::string key;
    std::string msg;
    float progress = 0;
};

// The update flow against a loopback content server: a packed content tree
// served under the download address, a server list that accepts this
// application, a resource manager in the registry, and a login view whose
// box the test reads and clicks as a player would.
class LoginFlowFixture : public LoginFixture {
protected:
    static constexpr const char* kBundles = "/data/main/bundles/";

    explicit LoginFlowFixture(host::RuntimePlatform platform = host::RuntimePlatform::Android)
        : LoginFixture(platform) {
        LoginTypes::Register();
        ResMgr::RegisterType();
        host::Localization::SetCurrentLanguage("Chinese (Simplified)");
        PackContent();
        ServeList(R"({"Platform": "android", "ResourcesKey": "main", "PackageVersion": "1.4.0",
            "NewPackageUrl": "https://shop.example/resident.apk", "GameVersionFiles": "bundles/versions.json"})");

        // The flow points the package at the list's version file itself; where it keeps the files is ours.
        crates::CratesSettings::cacheFolder = cache_.path();
        crates::CratesSettings::failedTryAgain = 0;

        auto* resHolder = host::SceneObject::Create("ResMgr");
        GameRegistry::ResMgr = resHolder->AddComponent<ResMgr>();

        nc->Add(host::Owner::Plain(&posts), GameRegistry::LoadNotify, std::function<void(Notify&)>([this](Notify& n) {
                    posts.push_back({n.data->Get<std::string>("key").value_or(""),
                                     n.data->Get<std::string>("msg").value_or(""),
                                     n.data->Get<float>("progress").value_or(-1)});
                    if (onPost) onPost(posts.back());
                }));
        BuildView();
    }
    // The engine goes before the content folders it writes into.
    ~LoginFlowFixture() override { ShutDown(); }

    void ServeList(const std::string& json) { server.AddFile(kServerListPath, json); }

    // ---- The login view of the application folder ----
    void BuildView() {
        auto text = host::Application::ReadPackagedFile("Login/LoginView.prefab");
        ASSERT_TRUE(text);
        auto* root = host::Instantiate(*host::ObjectTemplate::Parse(*text, "LoginView"));
        view = root->GetComponent<LoginView>();
        panel = view->LoginUpdatePanel.get();
        tips = view->TipsView.get();
        filing = root->transform().Find("ViewPanel/DesInfo_BeiAn")->sceneObject().GetComponent<host::Text>();
    }

    // ---- The box as the player sees it ----
    bool BoxShown() const { return tips && tips->sceneObject().activeSelf(); }
    std::string BoxTitle() const { return tips->DesTitle->text; }
    std::string BoxContent() const { return tips->DesContent->text; }
    bool WaitForBox(double seconds = 10) {
        return RunUntil([&] { return BoxShown(); }, seconds);
    }
    void Confirm() { tips->BtnConfirm->onClick.Invoke(); }
    void Back() { tips->BtnBack->onClick.Invoke(); }

    bool Finished() const {
        for (const auto& phase : recorder->phases())
            if (phase == "download_finish") return true;
        return false;
    }
    // Frames until the flow hands over, confirming every box on the way; the
    // titles of the boxes confirmed.
    std::vector<std::string> RunToTheEnd(double seconds = 20) {
        std::vector<std::string> titles;
        RunUntil(
            [&] {
                if (BoxShown()) {
                    titles.push_back(BoxTitle());
                    Confirm();
                }
                return Finished();
            },
            seconds);
        return titles;
    }

    std::vector<float> BarPositions() const {
        std::vector<float> out;
        for (const auto& p : posts) out.push_back(LoginView::BarPosition(p.key, p.progress).value_or(-1));
        return out;
    }

    // ---- Content ----
    void PackContent() {
        const fs::path source = temp_.path() / "source";
        WriteFile(source / "Assets/zPak/Main/Config.txt", "config");
        WriteFile(source / "Assets/zPak/UI/Views/MainView.prefab", R"({"name": "MainView"})");
        std::string big(300'000, 'x');
        WriteFile(source / "Assets/zPak/Data/Big.bytes", big);
        crates::pack::PackOptions options;
        options.source = source;
        options.cdn = temp_.path() / "cdn";
        options.app = temp_.path() / "packed-app";
        options.signingKey = crates::test::UseContentKey(temp_.path() / "key");
        crates::pack::ContentPacker::Pack(options);
        for (const auto& entry : fs::recursive_directory_iterator(options.cdn)) {
            if (!entry.is_regular_file()) continue;
            const std::string relative = fs::relative(entry.path(), options.cdn).generic_string();
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            served[relative] = kBundles + relative;
            server.AddFile(kBundles + relative, bytes);
        }
    }

    // The served path of the first packed file whose name starts with `prefix`.
    std::string Served(const std::string& prefix) const {
        for (const auto& [name, path] : served)
            if (name.rfind(prefix, 0) == 0) return path;
        ADD_FAILURE() << "nothing packed as " << prefix;
        return "";
    }

    int RequestsFor(const std::string& path) const {
        int n = 0;
        for (const auto& r : server.requests())
            if (r.path == path) ++n;
        return n;
    }

    std::vector<ProgressPost> posts;
    std::function<void(const ProgressPost&)> onPost;
    std::map<std::string, std::string> served;
    LoginView* view = nullptr;
    LoginUpdatePanel* panel = nullptr;
    LoginMessageBoxTipsView* tips = nullptr;
    host::Text* filing = nullptr;

private:
    host::test::TempDir temp_;
    host::test::TempDir cache_;
};

}  // namespace resident::login_test
