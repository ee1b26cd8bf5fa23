#include "host/app/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "host/app/PackagedFiles.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"

namespace resident::host {
namespace {

struct ApplicationState final : EngineService {
    explicit ApplicationState(Engine&) {}
    ApplicationSettings settings;
    PackagedFiles packaged;
    std::uint64_t configuration = 0;
    bool quitRequested = false;
    std::vector<std::string> openedUrls;
    // xdg-open children not yet reaped; they exit quickly, so each launch
    // collects the finished ones instead of leaving zombies behind.
    std::vector<pid_t> launched;
};

ApplicationState& State() {
    return Engine::Current().Service<ApplicationState>();
}

bool EnvironmentIs(const char* name, std::string_view expected) {
    const char* value = std::getenv(name);
    return value && expected == value;
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

bool ShouldLaunchUrls() {
    auto platform = State().settings.platform;
    bool linuxDesktop = platform == RuntimePlatform::LinuxPlayer || platform == RuntimePlatform::LinuxEditor;
    return linuxDesktop && EnvironmentIs("RESIDENT_OPEN_URLS", "1") && HasDisplay();
}

void ReapLaunched() {
    std::erase_if(State().launched, [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

void Launch(const std::string& url) {
    // xdg-open would read a leading '-' as one of its options.
    if (url.empty() || url.front() == '-') {
        Log::Warning("[Application] Not opening \"" + url + "\": not an address.");
        return;
    }
    ReapLaunched();
    std::string program = "xdg-open";
    std::string argument = url;
    std::array<char*, 3> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Log::Warning("[Application] Could not start xdg-open for " + url + ": " + std::strerror(rc));
        return;
    }
    State().launched.push_back(pid);
}

}  // namespace

void Application::Configure(ApplicationSettings settings) {
    auto& state = State();
    state.packaged = PackagedFiles(settings.streamingAssetsPath);
    state.settings = std::move(settings);
    ++state.configuration;
    state.quitRequested = false;
    state.openedUrls.clear();
    ReapLaunched();
}

const ApplicationSettings& Application::settings() {
    return State().settings;
}
RuntimePlatform Application::platform() {
    return State().settings.platform;
}
const std::string& Application::version() {
    return State().settings.version;
}
const std::string& Application::productName() {
    return State().settings.productName;
}
const std::string& Application::identifier() {
    return State().settings.identifier;
}
const std::string& Application::companyName() {
    return State().settings.companyName;
}

bool Application::isEditor() {
    return State().settings.isEditor || IsEditor(platform());
}
bool Application::isPlaying() {
    const Engine* engine = Engine::TryCurrent();
    return engine && engine->playing;
}
bool Application::isMobilePlatform() {
    return IsMobile(platform());
}

const std::filesystem::path& Application::dataPath() {
    return State().settings.dataPath;
}
const std::filesystem::path& Application::persistentDataPath() {
    return State().settings.persistentDataPath;
}
const std::filesystem::path& Application::streamingAssetsPath() {
    return State().settings.streamingAssetsPath;
}

std::filesystem::path Application::temporaryCachePath() {
    const auto& s = State().settings;
    if (!s.temporaryCachePath.empty()) return s.temporaryCachePath;
    std::error_code ec;
    auto temp = std::filesystem::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    return temp / s.companyName / s.productName;
}

std::uint64_t Application::configuration() {
    return State().configuration;
}

int Application::targetFrameRate() {
    return Engine::Current().targetFrameRate;
}

void Application::setTargetFrameRate(int framesPerSecond) {
    Engine::Current().targetFrameRate = framesPerSecond;
}

bool Application::runInBackground() {
    return State().settings.runInBackground;
}
void Application::setRunInBackground(bool run) {
    State().settings.runInBackground = run;
}

SystemLanguage Application::systemLanguage() {
    const auto& configured = State().settings.systemLanguage;
    return configured ? *configured : SystemLanguageFromEnvironment();
}

void Application::Quit() {
    State().quitRequested = true;
    Engine::Current().RequestQuit();
}

bool Application::quitRequested() {
    return State().quitRequested;
}

void Application::OpenURL(std::string_view url) {
    auto& urls = State().openedUrls;
    urls.emplace_back(url);
    if (urls.size() > kOpenedUrlsKept) urls.erase(urls.begin());
    if (ShouldLaunchUrls()) Launch(urls.back());
}

const std::vector<std::string>& Application::openedURLs() {
    return State().openedUrls;
}

std::optional<std::string> Application::ReadPackagedFile(std::string_view relativePath) {
    return State().packaged.Read(relativePath);
}

bool Application::PackagedFileExists(std::string_view relativePath) {
    return State().packaged.Exists(relativePath);
}

}  // namespace resident::host
