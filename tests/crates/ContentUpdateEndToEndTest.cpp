/*
 * Runs the whole content update against a local HTTP server: pack a source tree, fetch the version
 * file and manifests, download the changed bundles, then load assets from them. The fixture owns
 * the source tree, the served files, the cache folder and a loopback server that can stall, drop
 * or pause responses. One test repeats the main scenario against a real nginx process. The others
 * cover interruption, disposal, refused server data, links in the cache and engine shutdown.
 * Operations advance only while frames are stepped, so the tests wait by stepping until a
 * condition holds.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "crates/AssetStore.h"
#include "crates/AssetTypes.h"
#include "crates/Crates.h"
#include "crates/VersionFile.h"
#include "host/crypto/Hasher.h"
#include "host/scene/SceneObject.h"
#include "resources/ResMgr.h"
#include "startup/GameMgr.h"
#include "support/ContentKey.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"
#include "tools/lib/ContentPacker.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that nginx inherits
// the environment of the test.
extern char** environ;

namespace resident {

namespace {

namespace fs = std::filesystem;

// Replaces an existing file, which is how a test changes a source asset between two versions.
void Write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so asking for the nginx error log before
// it exists is harmless.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr const char* kNginx = "/usr/sbin/nginx";

// The real static server: nginx in the foreground, one process, everything it
// writes inside `work`, serving `root` on a free loopback port.
class NginxServer {
public:
    // The port has to be chosen first because it is written into the configuration. The
    // constructor returns as soon as the process is spawned, so callers must use
    // WaitUntilListening() before sending requests.
    NginxServer(const fs::path& work, const fs::path& root) {
        fs::create_directories(work / "temp");
        port_ = FreePort();
        const auto w = work.string();
        // With the daemon and master process off, the spawned process is itself the server, so
        // pid_ is the one to signal and wait for. The temp paths are set one by one because nginx
        // would otherwise use its built-in folders outside `work`.
        Write(work / "nginx.conf",
              "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + w + "/nginx.pid;\nerror_log " + w +
                  "/error.log warn;\nevents { worker_connections 64; }\nhttp {\n  access_log " + w +
                  "/access.log;\n  client_body_temp_path " + w + "/temp/body;\n  proxy_temp_path " + w +
                  "/temp/proxy;\n  fastcgi_temp_path " + w + "/temp/fastcgi;\n  uwsgi_temp_path " + w +
                  "/temp/uwsgi;\n  scgi_temp_path " + w +
                  "/temp/scgi;\n  types { application/json json; }\n"
                  "  default_type application/octet-stream;\n  server {\n    listen 127.0.0.1:" +
                  std::to_string(port_) + ";\n    root " + root.string() + ";\n  }\n}\n");
        const std::string conf = (work / "nginx.conf").string();
        const std::string errors = (work / "error.log").string();
        // The -e option names the error log before the configuration is read, so a mistake in the
        // configuration is reported there too and shows up in errors().
        std::vector<std::string> args{kNginx, "-p", w, "-e", errors, "-c", conf};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change or go away before the
        // spawn. The closing null pointer marks the end of the list.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number instead of setting errno. A pid_ of 0 then means
        // there is no child, which the destructor and WaitUntilListening() both test for.
        if (posix_spawn(&pid_, kNginx, nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
        errorLog_ = work / "error.log";
    }

    // Waiting after the signal reaps the child and makes sure nginx has stopped writing to its
    // work folder before the fixture's temporary folder is removed.
    ~NginxServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }

    // A copy would signal and wait for the same child a second time.
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Waits (bounded) until nginx accepts connections; false if it exited or never listened.
    bool WaitUntilListening() const {
        if (pid_ <= 0) return false;
        // Up to 500 tries with 10 ms between them give nginx about five seconds. WNOHANG makes
        // waitpid return 0 at once while the child still runs, so an early exit ends the wait
        // without using up the tries.
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) return false;
            if (Accepts()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string errors() const { return Read(errorLog_); }

private:
    // Port and address are stored in network byte order. Port 0 asks the system to pick a port
    // when the socket is bound.
    static sockaddr_in Loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    // Binds to port 0, reads back the port the system chose, and closes the socket so that nginx
    // can bind to the same number.
    static int FreePort() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        close(s);
        return ntohs(address.sin_port);
    }

    // A completed connection is enough to show that nginx is listening, so no request is sent.
    bool Accepts() const {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(port_);
        const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        return ok;
    }

    pid_t pid_ = 0;
    int port_ = 0;
    fs::path errorLog_;
};

class ContentUpdateEndToEnd : public host::test::EngineFixture {
protected:
    ContentUpdateEndToEnd() {
        source_ = temp_.path() / "source";
        served_ = temp_.path() / "served";
        Write(source_ / "Assets/zPak/Main/Config.txt", "config v1");
        Write(source_ / "Assets/zPak/UI/Views/Login.prefab", R"({"name": "Login"})");
        Write(source_ / "Assets/zPak/UI/Views/MainView.prefab", R"({"name": "MainView"})");
        // The fixed seed gives the same bytes on every run. At 2,500,000 bytes the file is larger
        // than two 1 MiB ranges (2,097,152), so its bundle needs a third one, and the range and
        // resume tests depend on that.
        std::mt19937 random(7);
        std::string big(2'500'000, '\0');
        for (auto& c : big) c = static_cast<char>(random());
        Write(source_ / "Assets/zPak/Data/Big.bytes", big);
        // These settings are static and shared by the whole process, so they are set again for
        // each test. The cache lies in the test's own temporary folder and therefore starts out
        // empty.
        crates::CratesSettings::cacheFolder = temp_.path() / "cache";
        crates::CratesSettings::verifyMode = crates::VerifyMode::Size;
        crates::CratesSettings::autoUpdate = true;
        ResMgr::RegisterType();
    }

    // Version 1 served with its first response held back for half a second,
    // and frames stepped until that fetch is on its way.
    void StartWithTheFirstFetchStalled(const std::function<void()>& start) {
        crates::CratesSettings::downloadURL = loopback_.url("/cdn");
        Pack("1");
        loopback_.stallSeconds = 0.5;
        // The fault is armed for one response before start() runs, so it falls on the first
        // request that start() causes.
        loopback_.SetFault(host::test::HttpFault::Stall, 1);
        start();
        ASSERT_TRUE(host::test::RunFramesUntil([&] { Step(); }, [&] { return loopback_.requestCount() > 0; }));
    }

    // Packs the source tree as `version` into the served folder (a new
    // version's files replace the old version file and join the bundles).
    void Pack(const std::string& version) {
        // Each version is packed into its own folder and then merged into the served one, so
        // bundles of the earlier version stay available next to the new ones.
        const fs::path cdn = temp_.path() / ("cdn" + version);
        crates::pack::PackOptions options;
        options.source = source_;
        options.cdn = cdn;
        options.app = temp_.path() / "app";
        options.version = version;
        // The version must be a number in text form, or stoll throws. Version "1" gets 1700000001
        // and "2" gets 1700000002, so a higher version is also the later one.
        options.timestamp = 1700000000 + std::stoll(version);
        options.signingKey = crates::test::UseContentKey(temp_.path() / "key");
        crates::pack::ContentPacker::Pack(options);
        for (const auto& entry : fs::recursive_directory_iterator(cdn)) {
            if (!entry.is_regular_file()) continue;
            const std::string relative = fs::relative(entry.path(), cdn).generic_string();
            fs::create_directories((served_ / relative).parent_path());
            // Overwriting is required because files such as versions.json keep their name from one
            // version to the next. The same content goes to the folder nginx serves and to the
            // loopback server, so a scenario can run against either.
            fs::copy_file(entry.path(), served_ / relative, fs::copy_options::overwrite_existing);
            loopback_.AddFile("/cdn/" + relative, Read(entry.path()));
        }
    }

    // Steps frames until the operation is done, with a limit of 30. A failed ASSERT leaves only
    // this helper; the calling test goes on with the failure recorded.
    template <class Op>
    void Await(const std::shared_ptr<Op>& op) {
        ASSERT_TRUE(host::test::RunFramesUntil([&] { Step(); }, [&] { return op->isDone(); }, 30));
    }

    // The task's result, or nothing when it did not finish in time.
    template <class T>
    std::optional<T> Run(host::Task<T> task) {
        // The task is a parameter held by value, so it stays alive while frames run. Callers check
        // the optional first and then the value in it, because a load can finish in time and still
        // give an empty handle.
        if (!host::test::RunFramesUntil([&] { Step(); }, [&] { return task.isCompleted(); }, 30)) return std::nullopt;
        return task.result();
    }

    // Goes through the steps in the order they depend on each other: version file, check, changed
    // manifests, then the size of the bundles still needed. The first three must succeed. The size
    // operation is returned unjudged, since one test expects it to fail.
    std::shared_ptr<crates::DownloadSizeOperation> UpdateVersions() {
        auto init = crates::Crates::InitializeAsync();
        Await(init);
        EXPECT_EQ(static_cast<int>(init->status), 2) << init->error;
        auto check = crates::Crates::CheckUpdateAsync();
        Await(check);
        EXPECT_TRUE(check->succeeded()) << check->error;
        auto download = check->Download();
        Await(download);
        EXPECT_TRUE(download->succeeded()) << download->error;
        std::vector<std::string> names;
        for (const auto* manifest : crates::Crates::Manifests()) names.push_back(manifest->name);
        auto size = crates::Crates::GetDownloadSizeAsync(names);
        Await(size);
        return size;
    }

    // The handle is released at the end because the scenario later expects no loaded bundles and
    // no live handles.
    void ExpectText(ResMgr& resMgr, const char* key, std::string_view text) {
        auto handle = Run(resMgr.LoadAssetAsync(key, crates::AssetTypes::Text()));
        ASSERT_TRUE(handle) << key << ": the load did not finish";
        ASSERT_TRUE(*handle) << key;
        EXPECT_EQ((*handle)->GetAsset<crates::TextAsset>()->text(), text) << key;
        (*handle)->Release();
    }

    // Version 1 in full, then a version 2 that changes one bundle, from
    // whichever server `downloadURL` points at.
    void UpdateTwiceAndLoadByEveryKey() {
        Pack("1");
        auto size = UpdateVersions();
        ASSERT_EQ(size->changes.size(), 4u);  // Data, Main, UI and the audio list
        // The random file alone has 2,500,000 bytes, so the total of the four bundles must be
        // larger.
        EXPECT_GT(size->downloadSize, 2'500'000);
        int updates = 0;
        auto download = size->DownloadAsync([&](const crates::DownloadOperation&) { ++updates; });
        Await(download);
        ASSERT_TRUE(download->succeeded()) << download->error;
        EXPECT_EQ(download->downloadedBytes, download->totalSize);
        EXPECT_GT(updates, 3);

        auto* holder = host::SceneObject::Create("ResMgr");
        auto* resMgr = holder->AddComponent<ResMgr>();
        GameMgr::ResMgr = resMgr;
        auto initial = Run(resMgr->Initial());
        ASSERT_TRUE(initial) << "Initial() did not finish";
        ASSERT_TRUE(*initial);
        // One asset answers to its bare name, its full path, and its folder plus name without the
        // extension.
        for (const char* key : {"Config", "Assets/zPak/Main/Config.txt", "Main/Config"})
            ExpectText(*resMgr, key, "config v1");
        for (auto [key, type] :
             {std::pair{"config", crates::AssetTypes::Text()}, {"Config", crates::AssetTypes::Template()}}) {
            // A failed lookup still completes: the optional holds a value, and the handle inside
            // it is empty.
            auto missing = Run(resMgr->LoadAssetAsync(key, type));
            ASSERT_TRUE(missing) << key;
            EXPECT_FALSE(*missing) << key << ": another case or another type is not found";
        }
        EXPECT_EQ(crates::Crates::store().loadedBundleCount(), 0u) << "every handle was given back";
        EXPECT_EQ(crates::Crates::store().liveHandleCount(), 0u);

        auto login = Run(resMgr->LoadSceneObjectAsync("UI/Views/Login"));
        ASSERT_TRUE(login && *login);
        EXPECT_EQ(crates::Crates::store().loadedBundleCount(), 1u) << "the instance holds its template";
        host::Object::Destroy(*login);
        // The bundle is released in the frame after Destroy, so the count is read only after a
        // step.
        Step();
        EXPECT_EQ(crates::Crates::store().loadedBundleCount(), 0u);

        // A main view kept loaded across the update: its handle stays the same,
        // but it belongs to the old asset list.
        auto mainView = Run(resMgr->LoadAssetAsync("MainView", crates::AssetTypes::Template()));
        ASSERT_TRUE(mainView && *mainView);
        // The keeper object takes its own hold on the handle before the test gives up its
        // reference. The view therefore stays loaded until the keeper is destroyed near the end of
        // this scenario.
        auto* keeper = host::SceneObject::Create("keeper");
        (*mainView)->Require(keeper);
        (*mainView)->Release();

        // Only the Main source file changes, so the bundles for Data, UI and the audio list remain
        // valid in the cache and a single change is expected.
        Write(source_ / "Assets/zPak/Main/Config.txt", "config v2");
        Pack("2");
        auto second = UpdateVersions();
        ASSERT_EQ(second->changes.size(), 1u) << "only the changed bundle";
        EXPECT_TRUE(second->changes[0].file.starts_with("zpak_main_"));
        auto again = second->DownloadAsync();
        Await(again);
        ASSERT_TRUE(again->succeeded()) << again->error;
        EXPECT_EQ(again->downloadedBytes, second->changes[0].size);
        EXPECT_EQ(crates::Crates::ManifestsVersion(), "2");
        // Initial() has to run again after the update so that ResMgr takes up the asset list of
        // version 2; the loads below go through that list.
        auto reinitial = Run(resMgr->Initial());
        ASSERT_TRUE(reinitial) << "the second Initial() did not finish";
        ASSERT_TRUE(*reinitial) << "the asset list of version 2 loads";
        ExpectText(*resMgr, "Config", "config v2");
        auto staleView = Run(resMgr->LoadAssetAsync("MainView", crates::AssetTypes::Template()));
        ASSERT_TRUE(staleView);
        EXPECT_FALSE(*staleView) << "the cached main view fails the identity check after the update";
        host::Object::Destroy(keeper);
        Step();
        // Reaching zero shows that the refused load above left no handle behind and that the
        // keeper's hold went with it.
        EXPECT_EQ(crates::Crates::store().liveHandleCount(), 0u);
    }

    // Serves `body` as the version file, signed with the trusted key.
    void ServeVersion(const std::string& body) {
        // Tests that serve a handwritten version file do not call Pack(), which otherwise sets the
        // content key, so it is set here before signing.
        crates::test::UseContentKey(temp_.path() / "key");
        loopback_.AddFile("/cdn/versions.json", crates::VersionFile::Sign(body, crates::test::ContentSeed()));
    }

    // Declared before the server, so it is destroyed after it; the paths and the cache setting are
    // built from it in the constructor.
    host::test::TempDir temp_;
    fs::path source_;
    fs::path served_;
    host::test::TestHttpServer loopback_;
};

TEST_F(ContentUpdateEndToEnd, DownloadsChangedContentAndLoadsByEveryKey) {
    crates::CratesSettings::downloadURL = loopback_.url("/cdn");
    UpdateTwiceAndLoadByEveryKey();
    bool ranged = false;
    // Ranges of 1 MiB start at 0, 1048576 and 2097152. Seeing the second start shows that the
    // bundle was not fetched in one piece.
    for (const auto& request : loopback_.requests()) ranged = ranged || request.range.starts_with("bytes=1048576-");
    EXPECT_TRUE(ranged) << "the big bundle comes in 1 MiB ranges";
}

TEST_F(ContentUpdateEndToEnd, FromNginx) {
    if (!fs::exists(kNginx)) GTEST_SKIP() << kNginx << " is not installed; the nginx variant needs it";
    // The root folder is created before nginx starts; Pack() fills it later, while nginx is
    // already running.
    fs::create_directories(served_);
    NginxServer nginx(temp_.path() / "nginx", served_);
    ASSERT_TRUE(nginx.WaitUntilListening()) << "nginx did not start:\n" << nginx.errors();
    // No "/cdn" here: the served folder is itself the root, while the loopback server registers
    // its files under that prefix.
    crates::CratesSettings::downloadURL = nginx.url();
    UpdateTwiceAndLoadByEveryKey();
}

TEST_F(ContentUpdateEndToEnd, InterruptedDownloadResumes) {
    crates::CratesSettings::downloadURL = loopback_.url("/cdn");
    Pack("1");
    auto size = UpdateVersions();
    // Armed only after the version and manifest steps are over, so the dropped response belongs to
    // a bundle.
    loopback_.SetFault(host::test::HttpFault::DropMidBody, 1);
    auto download = size->DownloadAsync();
    Await(download);
    ASSERT_TRUE(download->succeeded()) << download->error;
    bool resumed = false;
    // Untouched ranges start at 0, 1048576 or 2097152. Any other start means a request carried on
    // from bytes already stored, for example after half of a range had arrived.
    for (const auto& request : loopback_.requests())
        resumed =
            resumed || (request.range.starts_with("bytes=") && !request.range.starts_with("bytes=0-") &&
                        !request.range.starts_with("bytes=1048576-") && !request.range.starts_with("bytes=2097152-"));
    EXPECT_TRUE(resumed) << "the dropped range continued from the partial length";
}

// Dispose() while a step of the update runs ends that step with its failure,
// whether it comes before the step's first frame or while the server holds
// the answer back, and a disposed package places nothing in the cache.
TEST_F(ContentUpdateEndToEnd, DisposeDuringACheckEndsItWithItsFailure) {
    crates::CratesSettings::downloadURL = loopback_.url("/cdn");
    Pack("1");
    Await(crates::Crates::InitializeAsync());
    auto check = crates::Crates::CheckUpdateAsync();
    // No frame has been stepped since the check was started, so this covers disposal before the
    // first one. Await() still has to step frames for the operation to report its failure.
    crates::Crates::Dispose();
    Await(check);
    EXPECT_EQ(check->status, crates::EOperationStatus::Failed);
    EXPECT_EQ(check->error, "versions are not initialised");

    loopback_.stallSeconds = 0.2;
    for (bool whileFetching : {false, true}) {
        // Each round initialises again because the Dispose() before it dropped the versions.
        Await(crates::Crates::InitializeAsync());
        auto found = crates::Crates::CheckUpdateAsync();
        Await(found);
        ASSERT_TRUE(found->succeeded()) << found->error;
        // Without a changed manifest there would be nothing to download and so nothing for
        // Dispose() to interrupt.
        ASSERT_FALSE(found->changedManifests.empty());
        if (whileFetching) loopback_.SetFault(host::test::HttpFault::Stall, 1);
        // Counted before the download starts, so the wait below ends on this download's own
        // request and not on an earlier one.
        const int asked = loopback_.requestCount();
        auto manifests = found->Download();
        if (whileFetching) {
            ASSERT_TRUE(host::test::RunFramesUntil([&] { Step(); }, [&] { return loopback_.requestCount() > asked; }));
        }
        crates::Crates::Dispose();
        Await(manifests);
        EXPECT_EQ(manifests->status, crates::EOperationStatus::Failed) << whileFetching;
        EXPECT_EQ(manifests->error, "disposed") << whileFetching;
        // Folders may remain in the cache; only regular files would show that a disposed download
        // had stored something.
        for (const auto& entry : fs::recursive_directory_iterator(temp_.path() / "cache"))
            EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
}

TEST_F(ContentUpdateEndToEnd, DisposeDuringABundleDownloadStopsIt) {
    crates::CratesSettings::downloadURL = loopback_.url("/cdn");
    Pack("1");
    auto size = UpdateVersions();
    loopback_.PauseAfterBytes(65536);
    auto download = size->DownloadAsync();
    ASSERT_TRUE(host::test::RunFramesUntil([&] { Step(); }, [&] { return loopback_.isPaused(); }));
    crates::Crates::Dispose();
    // The operation must end while the server is still paused. Resuming first would let the
    // transfer finish and hide whether Dispose() had ended it.
    Await(download);
    loopback_.Resume();
    EXPECT_EQ(download->status, crates::EOperationStatus::Failed);
    EXPECT_FALSE(crates::Crates::initialized());
}

TEST_F(ContentUpdateEndToEnd, HostileServerNamesStayOutOfTheFileSystem) {
    crates::CratesSettings::downloadURL = loopback_.url("/cdn");
    // The body carries a valid signature, so the refusal must come from the file name. It is
    // reported by initialisation, before the manifest itself is requested.
    ServeVersion(R"({"format":1,"version":"9","timestamp":0,"manifests":[
        {"name":"main","file":"../../escaped.json","size":5,"hash":"0123456789abcdef0123456789abcdef"}]})");
    auto init = crates::Crates::InitializeAsync();
    Await(init);
    EXPECT_FALSE(init->succeeded());
    EXPECT_NE(init->error.find("refused"), std::string::npos) << init->error;
    EXPECT_FALSE(fs::exists(temp_.path() / "escaped.json"));
}

// The version file must carry the content key's signature, and one older
// than the installed version takes the client back only where the
// application folder allows it.
TEST_F(ContentUpdateEndToEnd, UnsignedForgedAndOlderVersionFilesAreRefused) {
    crates::CratesSettings::downloadURL = loopback_.url("/cdn");
    Pack("2");
    UpdateVersions();
    ASSERT_EQ(crates::Crates::ManifestsVersion(), "2");
    const std::string signedText = Read(served_ / "versions.json");
    // The signed file is a signature line, a newline and then the body, so everything after the
    // first newline is the unsigned text.
    const std::string body = signedText.substr(signedText.find('\n') + 1);

    // The cases are a body with no signature line, a signature made with a different key, and a
    // first line that is no signature. The text beside each must appear in the error.
    const std::pair<std::string, const char*> refused[] = {
        {body, "not signed"},
        {crates::VersionFile::Sign(body, crates::test::ContentSeed(2)), "does not match the content key"},
        {"!!!!\n" + body, "not signed"},
    };
    for (const auto& [served, why] : refused) {
        loopback_.AddFile("/cdn/versions.json", served);
        auto init = crates::Crates::InitializeAsync();
        Await(init);
        EXPECT_FALSE(init->succeeded()) << why;
        EXPECT_NE(init->error.find(why), std::string::npos) << init->error;
    }

    // Packing version 1 replaces the served version file with a correctly signed one, so only its
    // age can cause the refusal. The installed version must remain 2.
    Pack("1");
    auto back = crates::Crates::InitializeAsync();
    Await(back);
    EXPECT_FALSE(back->succeeded());
    EXPECT_NE(back->error.find("older than the installed 2"), std::string::npos) << back->error;
    EXPECT_EQ(crates::Crates::ManifestsVersion(), "2");

    crates::CratesSettings::allowRollback = true;
    // The served file is the same as in the refused attempt; only the setting has changed.
    auto allowed = crates::Crates::InitializeAsync();
    Await(allowed);
    EXPECT_TRUE(allowed->succeeded()) << allowed->error;
}

// Links planted in the cache folder: the version file's temporary name is
// never the fixed one a link could wait at, and a link at the partial-file
// folder fails the bundle download with the refusal; nothing outside changes.
TEST_F(ContentUpdateEndToEnd, LinksPlantedInTheCacheAreNeverFollowed) {
    crates::CratesSettings::downloadURL = loopback_.url("/cdn");
    const fs::path cache = temp_.path() / "cache";
    const fs::path outside = temp_.path() / "outside";
    Write(outside / "victim", "keep");
    fs::create_directories(cache);
    // Both links are in place before the first request. One waits at a predictable temporary file
    // name, the other stands where the folder for partial downloads would be.
    fs::create_symlink(outside / "victim", cache / "versions.json.tmp");
    fs::create_symlink(outside, cache / ".download-resume");
    Pack("1");
    // The version and manifest steps are expected to succeed despite the links; only the bundle
    // download below is refused.
    auto size = UpdateVersions();
    EXPECT_EQ(crates::Crates::ManifestsVersion(), "1");
    ASSERT_FALSE(size->changes.empty());
    auto download = size->DownloadAsync();
    Await(download);
    EXPECT_FALSE(download->succeeded());
    EXPECT_NE(download->error.find("refusing a link"), std::string::npos) << download->error;
    EXPECT_EQ(Read(outside / "victim"), "keep");
    // One entry means that only the victim file is there and no partial download was written
    // through the folder link.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

// Sizes from the server that add up past 63 bits are refused before any
// transfer, at the size question and at the download itself.
TEST_F(ContentUpdateEndToEnd, ADownloadSetWhoseSizesOverflowIsRefused) {
    crates::CratesSettings::downloadURL = loopback_.url("/cdn");
    // This is 807 below the largest signed 64-bit value, 9223372036854775807. One such size fits,
    // but the sum of two does not.
    const std::string huge = "9223372036854775000";
    const std::string manifest = R"({"format":1,"name":"main","version":"9","bundles":[
        {"name":"a","file":"a.bundle","size":)" +
                                 huge + R"(,"hash":"0123456789abcdef0123456789abcdef","assets":[]},
        {"name":"b","file":"b.bundle","size":)" +
                                 huge + R"(,"hash":"0123456789abcdef0123456789abcdef","assets":[]}]})";
    loopback_.AddFile("/cdn/main.json", manifest);
    // The manifest's true size and MD5 are given so that it passes its own checks and the failure
    // can only come from adding up the bundle sizes.
    ServeVersion(R"({"format":1,"version":"9","timestamp":0,"manifests":[{"name":"main","file":"main.json","size":)" +
                 std::to_string(manifest.size()) + R"(,"hash":")" + host::crypto::Md5Hex(manifest) + R"("}]})");
    auto size = UpdateVersions();
    EXPECT_FALSE(size->succeeded());
    EXPECT_NE(size->error.find("add up past"), std::string::npos) << size->error;

    // Filling in the changes by hand skips the size question, so DownloadAsync() has to detect the
    // overflow itself.
    crates::DownloadSizeOperation forged;
    for (const char* file : {"a.bundle", "b.bundle"})
        forged.changes.push_back({file, file, std::stoll(huge), "0123456789abcdef0123456789abcdef", {}});
    const int asked = loopback_.requestCount();
    auto download = forged.DownloadAsync();
    Await(download);
    EXPECT_FALSE(download->succeeded());
    EXPECT_EQ(loopback_.requestCount(), asked) << "nothing was fetched";
}

// The engine ending while the version file is on its way frees the frames
// waiting for it: the operation they hold goes with them.
TEST_F(ContentUpdateEndToEnd, AnEngineEndingDuringAFetchLeavesNoFrameBehind) {
    std::weak_ptr<crates::CratesOperation> watched;
    {
        std::shared_ptr<crates::CratesOperation> init;
        // The same operation goes into a strong and a weak pointer. The strong one ends with the
        // inner scope, so at shutdown only the engine's side can still keep the operation alive.
        StartWithTheFirstFetchStalled([&] { watched = init = crates::Crates::InitializeAsync(); });
        ASSERT_FALSE(init->isDone());
    }
    ShutDown();
    EXPECT_TRUE(watched.expired()) << "a frame of the fetch outlived the engine";
}

// A coroutine that awaits an operation while holding it (as the login's
// download step does) is freed with the engine too, not kept alive by the
// operation it holds.
TEST_F(ContentUpdateEndToEnd, AnEngineEndingFreesACoroutineThatAwaitsAnOperationItHolds) {
    std::weak_ptr<crates::CratesOperation> watched;
    auto probe = std::make_shared<int>(0);
    // The counter is moved into the coroutine below, which makes the coroutine's frame its only
    // owner. This weak pointer therefore expires exactly when the frame is destroyed.
    std::weak_ptr<int> frameAlive = probe;
    bool resumed = false;
    {
        host::Task<void> waiter;
        StartWithTheFirstFetchStalled([&] {
            // The lambda captures nothing and takes what it needs as parameters, which are stored
            // in the coroutine frame. Captures would belong to the temporary lambda object and be
            // gone after the first suspension. The two references point to locals of the test that
            // outlive the shutdown.
            waiter = [](std::shared_ptr<int> held, bool& resumedFlag,
                        std::weak_ptr<crates::CratesOperation>& seen) -> host::Task<void> {
                auto init = crates::Crates::InitializeAsync();
                seen = init;
                // The frame now holds the operation while waiting on its task, which is the cycle
                // that the shutdown has to break.
                auto done = init->Task();
                co_await done;
                resumedFlag = held != nullptr;
            }(std::move(probe), resumed, watched);
        });
        ASSERT_FALSE(waiter.isCompleted());
    }
    ShutDown();
    EXPECT_TRUE(frameAlive.expired()) << "the waiting coroutine outlived the engine";
    EXPECT_TRUE(watched.expired()) << "the operation outlived the engine";
    // The flag is set only after the co_await, so it stays false if the frame was destroyed where
    // it was suspended and not resumed.
    EXPECT_FALSE(resumed) << "a waiter is not woken during the teardown";
}

}  // namespace

}  // namespace resident
