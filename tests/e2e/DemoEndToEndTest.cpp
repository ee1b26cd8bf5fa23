// The whole system as a person meets it: the built player, started from an
// empty cache against a content server, agrees to the consent screen, runs the
// login screen's update, loads the signed main logic from memory, plays the
// demo's battle for a few hundred frames, returns to login and meets the
// second pass's rule. Then the same with version 2 published between two runs,
// with the player killed in the middle of its download, against nginx, and in
// a window under Xvfb.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "DemoContent.h"
#include "Frames.h"
#include "PlayerProcess.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"

namespace resident::e2e {

namespace {

constexpr std::uint64_t kChunk = 1024 * 1024;  // the resumable download's range
// Frames of battle before the demo goes back to login (and, on the second pass, quits).
constexpr int kBattleFrames = 300;
constexpr int kShortBattle = 60;

struct StageRange {
    const char* key;
    double low, high;
};
// The login bar's part for each stage.
constexpr StageRange kStages[] = {
    {"0.GetServerList 下载包体配置", 0, 0.05},
    {"1.Initial 初始化Crates", 0.05, 0.08},
    {"2.GetVersion 获得网络版本", 0.08, 0.1},
    {"3.Download 下载更新", 0, 1},
    {"5.InitialResMgr", 0.1, 0.15},
    {"4.LoadHotfix", 0.15, 0.3},
};

const StageRange* RangeOf(const std::string& key) {
    for (const auto& stage : kStages)
        if (key == stage.key) return &stage;
    return nullptr;
}

struct Post {
    std::string key;
    double progress = 0, bar = 0;
    std::string msg;
};

std::vector<Post> ReadTrace(const fs::path& trace) {
    std::vector<Post> posts;
    std::istringstream in(ReadFile(trace));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        cells.push_back(line.substr(start));
        if (cells.size() < 5) continue;
        posts.push_back({cells[1], std::stod(cells[2]), std::stod(cells[3]), cells[4]});
    }
    return posts;
}

// The stage keys in the order they began (a key again after another counts again).
std::vector<std::string> StageOrder(const std::vector<Post>& posts) {
    std::vector<std::string> order;
    for (const auto& post : posts)
        if (order.empty() || order.back() != post.key) order.push_back(post.key);
    return order;
}

// Values of `key` anywhere in the analytics event file, in the order written.
std::vector<std::string> AnalyticsValues(const fs::path& data, const std::string& key) {
    std::vector<std::string> values;
    const fs::path events = FindFile(data, "events.jsonl");
    std::istringstream in(ReadFile(events));
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (it.key() == key && it->is_string()) values.push_back(it->get<std::string>());
                walk(*it);
            }
        } else if (j.is_array()) {
            for (const auto& item : j) walk(item);
        }
    };
    for (std::string line; std::getline(in, line);)
        if (auto parsed = nlohmann::json::parse(line, nullptr, false); !parsed.is_discarded()) walk(parsed);
    return values;
}

// The timing milestones the log shows ("... State(ResMgr Initial Start) time = 3ms").
std::vector<std::string> Milestones(const std::string& output) {
    std::vector<std::string> names;
    static const std::regex state(R"(\[Timer\]\[NativeGame\] [0-9.]+ State\(([^)]*)\))");
    for (std::sregex_iterator it(output.begin(), output.end(), state), end; it != end; ++it) names.push_back((*it)[1]);
    return names;
}

// Whether `expected` appears within `actual` in this order (other entries may sit between).
::testing::AssertionResult InOrder(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    auto at = actual.begin();
    for (const auto& item : expected) {
        at = std::find(at, actual.end(), item);
        if (at == actual.end()) {
            std::string seen;
            for (const auto& a : actual) seen += "\n  " + a;
            return ::testing::AssertionFailure() << "'" << item << "' missing or out of order in:" << seen;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// A number out of the first line of `output` that matches `pattern` (one group).
long long NumberIn(const std::string& output, const std::string& pattern) {
    std::smatch match;
    if (!std::regex_search(output, match, std::regex(pattern))) return -1;
    return std::stoll(match[1]);
}

// The most popup ink in a screenshot of the battle, from 40 frames after it started (the first
// blows land) until the player went back to the login screen, as its output says.
int BattlePopupInk(const std::string& output, const fs::path& shots) {
    const long long start = NumberIn(output, R"(\[Demo\] battle started at frame (\d+))");
    const long long end = NumberIn(output, R"(\[Demo\] back to the login screen at frame (\d+))");
    int best = 0;
    for (const auto& [frame, path] : FramesIn(shots)) {
        if (frame < start + 40 || frame > end) continue;
        if (auto image = host::Image::ReadPng(path)) best = std::max(best, PopupInk(*image));
    }
    return best;
}

// Mean square of the disk driver's samples (interleaved 32-bit float stereo).
double AudioPower(const fs::path& raw) {
    const std::string bytes = ReadFile(raw);
    const std::size_t count = bytes.size() / sizeof(float);
    if (count == 0) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        float sample;
        std::memcpy(&sample, bytes.data() + i * sizeof(float), sizeof sample);
        sum += static_cast<double>(sample) * sample;
    }
    return sum / static_cast<double>(count);
}

// A size as the login screen writes it: "240 B", "2.68 KB", "1 MB".
std::string SizeText(std::uint64_t bytes) {
    const char* unit = "B";
    double value = static_cast<double>(bytes);
    if (bytes >= 1024 * 1024) {
        value /= 1024.0 * 1024.0;
        unit = "MB";
    } else if (bytes >= 1024) {
        value /= 1024.0;
        unit = "KB";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string number(text);
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
    return number + " " + unit;
}

// A content server the test can watch: every file of a CDN folder in memory,
// every request recorded with its range.
class WatchedServer {
public:
    explicit WatchedServer(const fs::path& cdn) { Publish(cdn); }
    // Adds (and replaces) every file of `cdn`, as copying a new version over the old one does.
    void Publish(const fs::path& cdn) {
        for (auto& [path, bytes] : ReadTree(cdn)) server.AddFile(path, std::move(bytes));
    }
    std::string url() const { return server.url("/"); }
    std::vector<host::test::RecordedRequest> BundleRequests() const {
        std::vector<host::test::RecordedRequest> out;
        for (const auto& r : server.requests())
            if (r.path.ends_with(".bundle")) out.push_back(r);
        return out;
    }
    host::test::TestHttpServer server;
};

class DemoEndToEndTest : public ::testing::Test {
protected:
    fs::path data() const { return scratch_.path() / "data"; }
    fs::path shots() const { return scratch_.path() / "shots"; }
    fs::path trace() const { return scratch_.path() / "progress.tsv"; }
    fs::path audio() const { return scratch_.path() / "audio.raw"; }

    // Headless, uncapped, every question answered yes, audio to a file. As
    // the Android platform, whose statistics adapter keeps the analytics
    // events in the data folder.
    std::vector<std::string> Args(const std::string& cdnUrl, int shotEvery = 0) const {
        std::vector<std::string> args{
            "--platform", "android",       "--headless", "--yes", "--uncapped",       "--frames",      "20000",
            "--data-dir", data().string(), "--cdn",      cdnUrl,  "--trace-progress", trace().string()};
        if (shotEvery > 0) args.insert(args.end(), {"--screenshot-every", std::to_string(shotEvery), shots().string()});
        return args;
    }
    std::vector<std::string> Env(int battleFrames = kBattleFrames) const {
        return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio().string(),
                "DEMO_RETURN_AFTER_FRAMES=" + std::to_string(battleFrames), "LANG=" + locale_};
    }
    PlayerRun Play(const std::vector<std::string>& args, const std::string& name = "run",
                   int battleFrames = kBattleFrames) {
        PlayerProcess player(args, Env(battleFrames), scratch_.path() / (name + ".txt"));
        return player.Wait(150);
    }

    // What every complete first run shows, whatever server it fetched from.
    void ExpectFullFirstRun(const PlayerRun& run, const fs::path& cdn, int battleFrames = kBattleFrames) {
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // The main logic: checked on the sealed memory file, then opened from it.
        EXPECT_TRUE(run.Has("[CodeLoad] signature good on the sealed memory file /proc/self/fd/")) << run.output;
        EXPECT_TRUE(run.Has("[CodeLoad] main logic image (")) << run.output;
        EXPECT_FALSE(run.Has("unsigned")) << run.output;
        EXPECT_TRUE(run.Has("[Demo] battle started at frame ")) << run.output;
        // The player's language picks the game's term table and glyph atlas.
        const bool english = locale_.starts_with("en");
        EXPECT_TRUE(run.Has(english ? "language English, 6 terms, glyph atlas en-US"
                                    : "language Chinese (Simplified), 6 terms, glyph atlas zh-CN"))
            << run.output;
        // The battle for its frames, with popups, and pooled effects handed out again.
        const std::string counters =
            R"(; (\d+) battle frames; (\d+) floating texts \(\w+\); (\d+) hit effects from (\d+) pooled)";
        std::smatch first;
        ASSERT_TRUE(std::regex_search(
            run.output, first,
            std::regex(R"(\[Demo\] back to the login screen at frame \d+ after \d+ rounds)" + counters)))
            << run.output;
        EXPECT_EQ(std::stoi(first[1]), battleFrames);
        if (battleFrames >= kBattleFrames) {
            EXPECT_GT(std::stoi(first[2]), 5) << "hardly any floating text";
            EXPECT_GT(std::stoi(first[3]), std::stoi(first[4])) << "the pool handed the same effects out again";
            EXPECT_GT(std::stoi(first[4]), 0);
        }
        // The return, and the second pass: the main logic is in the process already and the
        // package's channel is "android_pt", so the controller goes straight to the entry
        // object without loading again; the demo quits after that pass's battle.
        EXPECT_TRUE(run.Has("Return Login")) << run.output;
        EXPECT_EQ(run.Count("[GameMgr] Start"), 2u) << run.output;
        EXPECT_EQ(run.Count("[Demo] main logic started (version 1)"), 2u) << run.output;
        EXPECT_EQ(run.Count("[CodeLoad] main logic image ("), 1u);
        EXPECT_FALSE(run.Has("检测到需要手动重新启动游戏"));
        EXPECT_TRUE(run.Has("[Demo] quitting after the second pass")) << run.output;
        // One question before the download, none on the second pass.
        EXPECT_EQ(run.Count(english ? "== Download update ==" : "== 下载更新 =="), 1u) << run.output;
        // The run's report.
        EXPECT_TRUE(run.Has("resident-player: content from ")) << run.output;
        EXPECT_TRUE(run.Has("resident-player: fetched ")) << run.output;
        EXPECT_TRUE(run.Has("resident-player: stages:")) << run.output;
        // Every bundle in the cache, whole and as the manifest lists it.
        const auto problems = CacheProblems(data(), Bundles(cdn), true);
        EXPECT_TRUE(problems.empty()) << problems.front();
    }

    host::test::TempDir scratch_;
    std::string locale_ = "zh_CN.UTF-8";
};

TEST_F(DemoEndToEndTest, FromAnEmptyCacheItUpdatesHandsOverFightsAndReturnsToLogin) {
    const fs::path cdn = kDemoDir / "cdn";
    WatchedServer server(cdn);
    const PlayerRun run = Play(Args(server.url(), 20));
    ExpectFullFirstRun(run, cdn);

    // Progress: the stages in order, each post on its part of the bar.
    const std::vector<Post> posts = ReadTrace(trace());
    ASSERT_FALSE(posts.empty()) << run.output;
    for (const auto& post : posts) {
        const StageRange* range = RangeOf(post.key);
        ASSERT_NE(range, nullptr) << "a post under the unknown stage " << post.key;
        const double expected = range->low + std::clamp(post.progress, 0.0, 1.0) * (range->high - range->low);
        EXPECT_NEAR(post.bar, expected, 1e-5) << post.key << " at " << post.progress;
        EXPECT_GE(post.bar, range->low - 1e-6);
        EXPECT_LE(post.bar, range->high + 1e-6);
    }
    const std::vector<std::string> order = StageOrder(posts);
    EXPECT_TRUE(InOrder(order, {"0.GetServerList 下载包体配置", "1.Initial 初始化Crates", "2.GetVersion 获得网络版本",
                                "3.Download 下载更新", "5.InitialResMgr", "4.LoadHotfix",
                                // the second pass, which has nothing to load
                                "0.GetServerList 下载包体配置", "1.Initial 初始化Crates", "2.GetVersion 获得网络版本",
                                "3.Download 下载更新", "5.InitialResMgr"}));
    EXPECT_EQ(std::count(order.begin(), order.end(), "4.LoadHotfix"), 1);
    // Within one stage's run of posts the bar never goes back.
    for (std::size_t i = 1; i < posts.size(); ++i) {
        if (posts[i].key != posts[i - 1].key) continue;
        EXPECT_GE(posts[i].bar + 1e-6, posts[i - 1].bar) << posts[i].key << ": " << posts[i].msg;
    }

    // The analytics phases and the timing milestones, in order; the second pass loads no code.
    const std::vector<std::string> phases = AnalyticsValues(data(), "game_star_phase");
    EXPECT_TRUE(
        InOrder(phases, {"check_version_begin", "check_serverlist_cdn", "got_serverlist_file", "star_download",
                         "initial_versions_finish", "download_finish", "loadasset_gamemain_star",
                         "loadasset_gamemain_end", "loadobj_hotfix_star", "loadobj_hotfix_end",
                         // the second pass
                         "check_version_begin", "check_serverlist_cdn", "got_serverlist_file", "star_download",
                         "initial_versions_finish", "download_finish", "loadobj_hotfix_star", "loadobj_hotfix_end"}));
    EXPECT_EQ(std::count(phases.begin(), phases.end(), "loadasset_gamemain_star"), 1);
    const std::vector<std::string> milestones = Milestones(run.output);
    EXPECT_TRUE(InOrder(
        milestones, {"LoginUpdatePanelMgr CheckVersion Begin", "LoginUpdatePanelMgr Download Data Start",
                     "LoginUpdatePanelMgr Download Data Finished", "ResMgr Initial Start", "ResMgr Initial Finished",
                     "GameMgr Load Program Start", "GameMgr Load Program Download Finished",
                     "GameMgr Load Program Load Finished", "GameMgr Main Start", "GameMgr Main download finish",
                     // the second pass
                     "LoginUpdatePanelMgr CheckVersion Begin", "ResMgr Initial Finished", "GameMgr Main Start",
                     "GameMgr Main download finish"}));
    EXPECT_EQ(std::count(milestones.begin(), milestones.end(), "GameMgr Load Program Start"), 1);

    // Every bundle came in ranges, each at most one chunk long.
    const auto bundles = Bundles(cdn);
    std::set<std::string> fetched;
    for (const auto& request : server.BundleRequests()) {
        EXPECT_FALSE(request.range.empty()) << request.path << " was fetched without a range";
        fetched.insert(request.path.substr(request.path.rfind('/') + 1));
        long long from = 0, to = -1;
        ASSERT_EQ(std::sscanf(request.range.c_str(), "bytes=%lld-%lld", &from, &to), 2) << request.range;
        EXPECT_LE(static_cast<std::uint64_t>(to - from + 1), kChunk) << request.range;
    }
    for (const auto& bundle : bundles) EXPECT_TRUE(fetched.count(bundle.file)) << bundle.file << " never fetched";

    // Sound came out of the disk driver: the music and the blows are not silence.
    EXPECT_GT(AudioPower(audio()), 1e-5) << "the disk audio file is silent";

    // A frame of the battle shows floating text ink.
    const int best = BattlePopupInk(run.output, shots());
    EXPECT_GT(best, 60) << "no battle frame shows popup ink";
}

TEST_F(DemoEndToEndTest, Version2PublishedBetweenRunsFetchesOnlyWhatChangedAndRunsItsMainLogic) {
    const fs::path v1 = kDemoDir / "cdn", v2 = kDemoDir / "cdn-v2";
    WatchedServer server(v1);
    const PlayerRun first = Play(Args(server.url()), "first", kShortBattle);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_TRUE(first.Has("[Demo] main logic started (version 1)")) << first.output;

    server.Publish(v2);
    server.server.ResetCounters();
    const PlayerRun second = Play(Args(server.url()), "second", kShortBattle);
    EXPECT_EQ(second.exitCode, 0) << second.output;

    // Only the bundles version 1 did not have, and each of them once in full.
    std::set<std::string> old;
    for (const auto& bundle : Bundles(v1)) old.insert(bundle.file);
    std::uint64_t changedBytes = 0;
    std::set<std::string> changed;
    for (const auto& bundle : Bundles(v2))
        if (!old.count(bundle.file)) {
            changed.insert(bundle.file);
            changedBytes += bundle.size;
        }
    ASSERT_FALSE(changed.empty());
    ASSERT_LT(changed.size(), old.size()) << "version 2 changes only a part of the content";
    std::set<std::string> fetched;
    for (const auto& request : server.BundleRequests()) {
        const std::string name = request.path.substr(request.path.rfind('/') + 1);
        EXPECT_TRUE(changed.count(name)) << name << " did not change and was fetched again";
        fetched.insert(name);
    }
    EXPECT_EQ(fetched, changed);
    // The size question shows what changed.
    EXPECT_EQ(second.Count("== 下载更新 =="), 1u) << second.output;
    const std::string size = SizeText(changedBytes);
    EXPECT_TRUE(second.Has("检测到大小为" + size + "的内容")) << size << "\n" << second.output;

    // Version 2's main logic runs, with its content's setting.
    EXPECT_TRUE(second.Has("[Demo] main logic started (version 2)")) << second.output;
    EXPECT_TRUE(second.Has("floating text backend Instanced")) << second.output;
    const auto problems = CacheProblems(data(), Bundles(v2), true);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(DemoEndToEndTest, KilledInTheMiddleOfTheDownloadItResumesAndLeavesNoCorruptFile) {
    const fs::path cdn = kDemoDir / "cdn";
    const auto bundles = Bundles(cdn);
    const auto largest =
        std::max_element(bundles.begin(), bundles.end(), [](const auto& a, const auto& b) { return a.size < b.size; });
    ASSERT_GT(largest->size, kChunk + kChunk / 8) << "the music's bundle spans more than one range";
    WatchedServer server(cdn);
    // Hold the music's body an eighth of a range past its first mebibyte: the
    // bundle, more than a range long, is then in flight with a range behind it.
    server.server.PauseAfterBytes(kChunk + kChunk / 8, "/main/bundles-windows/" + largest->file);
    {
        PlayerProcess player(Args(server.url()), Env(kShortBattle), scratch_.path() / "killed.txt");
        ASSERT_TRUE(server.server.WaitUntilPaused(60)) << player.output();
        // Time for the player to write down what it has before it dies.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        player.Kill();
    }
    std::map<std::string, std::uint64_t> sentBefore;
    std::set<std::string> cachedBefore;
    for (const auto& bundle : bundles) {
        sentBefore[bundle.file] = server.server.bytesSentFor("/main/bundles-windows/" + bundle.file);
        if (!FindFile(data(), bundle.file).empty()) cachedBefore.insert(bundle.file);
    }
    server.server.Resume();
    // What the crash left under a bundle's own name is whole and true.
    const auto leftovers = CacheProblems(data(), bundles, false);
    EXPECT_TRUE(leftovers.empty()) << leftovers.front();
    EXPECT_GT(sentBefore[largest->file], kChunk) << "the kill came before a whole range of the music";
    EXPECT_LT(sentBefore[largest->file], largest->size) << "the music was not in flight";

    server.server.PauseAfterBytes(UINT64_MAX);
    server.server.ResetCounters();
    const PlayerRun run = Play(Args(server.url()), "resumed", kShortBattle);
    ExpectFullFirstRun(run, cdn, kShortBattle);
    for (const auto& bundle : bundles) {
        const std::uint64_t before = sentBefore[bundle.file];
        const std::uint64_t after = server.server.bytesSentFor("/main/bundles-windows/" + bundle.file);
        if (cachedBefore.count(bundle.file)) {
            EXPECT_EQ(after, 0u) << bundle.file << " was whole before the kill and was fetched again";
            continue;
        }
        // What came before the kill is fetched again only up to one range.
        const std::uint64_t missing = bundle.size - std::min(before, bundle.size);
        EXPECT_LE(after, missing + kChunk) << bundle.file << ": " << before << " bytes before, " << after << " after";
        EXPECT_GE(after, missing) << bundle.file;
    }
}

// nginx as the content server, on a free loopback port, with ranges in its log.
class Nginx {
public:
    explicit Nginx(const fs::path& root, const fs::path& work) : work_(work) {
        fs::create_directories(work_ / "logs");
        port_ = FreePort();
        std::ofstream(work_ / "nginx.conf")
            << "daemon off;\nmaster_process off;\npid " << (work_ / "nginx.pid").string() << ";\nerror_log "
            << (work_ / "logs/error.log").string()
            << ";\nevents {}\nhttp {\n  log_format ranged '$request_uri $status "
               "\"$http_range\"';\n  access_log "
            << (work_ / "logs/access.log").string() << " ranged;\n  client_body_temp_path " << work_.string()
            << ";\n  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root.string() << ";\n  }\n}\n";
        pid_ = fork();
        if (pid_ == 0) {
            const int out = open((work_ / "logs/stdout.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            execl(kBinary, kBinary, "-p", work_.c_str(), "-c", (work_ / "nginx.conf").c_str(), nullptr);
            _exit(127);
        }
        // Up when it answers.
        for (int i = 0; i < 200 && !Answers(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~Nginx() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    static bool Available() { return access(kBinary, X_OK) == 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::string accessLog() const { return ReadFile(work_ / "logs/access.log"); }

private:
    static constexpr const char* kBinary = "/usr/sbin/nginx";
    static int FreePort() {
        host::test::TestHttpServer probe;  // an ephemeral port the kernel just handed out, free again once it stops
        return probe.port();
    }
    bool Answers() const {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool up = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        return up;
    }

    fs::path work_;
    int port_ = 0;
    pid_t pid_ = -1;
};

TEST_F(DemoEndToEndTest, AgainstNginxAndInEnglishTheRunFetchesEveryBundleInRanges) {
    if (!Nginx::Available()) GTEST_SKIP() << "nginx is not installed (scripts/setup installs it)";
    // And in English: a package for the area "en" speaks the device's language.
    locale_ = "en_US.UTF-8";
    const fs::path app = scratch_.path() / "app";
    fs::copy(kDemoDir / "app", app, fs::copy_options::recursive);
    const fs::path setting = app / "Configs/GamePackageSetting.json";
    auto package = nlohmann::json::parse(ReadFile(setting));
    package["Area"] = "en";
    std::ofstream(setting, std::ios::trunc) << package.dump(2);
    const fs::path cdn = kDemoDir / "cdn";
    Nginx nginx(cdn, scratch_.path() / "nginx");
    std::vector<std::string> args = Args(nginx.url());
    args.insert(args.end(), {"--app-dir", app.string()});
    const PlayerRun run = Play(args, "run", kShortBattle);
    ExpectFullFirstRun(run, cdn, kShortBattle);
    const std::string log = nginx.accessLog();
    for (const auto& bundle : Bundles(cdn)) {
        const std::regex ranged(bundle.file + R"( 206 "bytes=\d+-\d+")");
        EXPECT_TRUE(std::regex_search(log, ranged)) << bundle.file << " not fetched in ranges:\n" << log;
    }
}

// A display server of its own for the window run.
class Xvfb {
public:
    Xvfb() {
        for (int display = 90 + static_cast<int>(getpid() % 50); display < 200 && pid_ <= 0; ++display) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(display))) continue;
            const std::string name = ":" + std::to_string(display);
            pid_ = fork();
            if (pid_ == 0) {
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, 1);
                dup2(null, 2);
                execl(kBinary, kBinary, name.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr);
                _exit(127);
            }
            for (int i = 0; i < 250 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(display)); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            display_ = name;
        }
    }
    ~Xvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    static bool Available() { return access(kBinary, X_OK) == 0; }
    const std::string& display() const { return display_; }

private:
    static constexpr const char* kBinary = "/usr/bin/Xvfb";
    pid_t pid_ = -1;
    std::string display_;
};

TEST_F(DemoEndToEndTest, InAWindowTheLoginBarFillsMidDownloadAndTheBattleShowsItsText) {
    if (!Xvfb::Available()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    Xvfb xvfb;
    const fs::path cdn = kDemoDir / "cdn";
    const auto bundles = Bundles(cdn);
    std::uint64_t total = 0;
    for (const auto& bundle : bundles) total += bundle.size;
    WatchedServer server(cdn);
    // Halfway through, the download holds for a moment: frames of the login screen mid-download.
    server.server.PauseAfterBytes(total / 2);
    std::vector<std::string> args{
        "--yes", "--uncapped", "--frames",           "20000", "--data-dir",    data().string(),
        "--cdn", server.url(), "--screenshot-every", "20",    shots().string()};
    std::vector<std::string> env = Env();
    env.push_back("DISPLAY=" + xvfb.display());
    PlayerProcess player(args, env, scratch_.path() / "window.txt");
    ASSERT_TRUE(server.server.WaitUntilPaused(60)) << player.output();
    // Two frames written while the download holds: the second shows the held bar.
    const std::size_t before = FramesIn(shots()).size();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (FramesIn(shots()).size() < before + 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto held = FramesIn(shots());
    server.server.Resume();
    const PlayerRun run = player.Wait(150);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_FALSE(run.Has("drawing offscreen instead")) << "no window: " << run.output;

    // The last frames before the hold ended: the bar partly filled, its texts in ink.
    ASSERT_GE(held.size(), before + 2) << "the window drew no frames while the download held";
    auto login = host::Image::ReadPng(held.back().second);
    ASSERT_TRUE(login);
    const BarReading bar = LoginBar(*login);
    EXPECT_GT(bar.fill + bar.track, login->width / 3) << "no login bar in " << held.back().second;
    EXPECT_GT(bar.fraction(), 0.05) << held.back().second;
    EXPECT_LT(bar.fraction(), 0.95) << held.back().second;
    EXPECT_GT(TextInk(*login), 200) << "no text on the login screen";

    const int best = BattlePopupInk(run.output, shots());
    EXPECT_GT(best, 60) << "no battle frame in the window shows popup ink";
}

}  // namespace

}  // namespace resident::e2e
