/*
 * Fetches the server list over HTTP, stores it in GameConfig and decides whether the running
 * application version may go on. GetServerListFile sends the request and yields until OnAnswer
 * replaces the waiting value in Code; ReportOutcome then publishes the runtime server or calls the
 * error handler. Code and errorText_ describe one fetch at a time and are reset at its start.
 */
#include "login/VersionHelper.h"

#include <algorithm>
#include <exception>

#include "core/LogMgr.h"
#include "host/app/Application.h"
#include "host/log/Log.h"
#include "host/net/HttpClient.h"
#include "host/object/Object.h"
#include "host/text/Format.h"
#include "login/GameStarReport.h"
#include "registry/GameConfig.h"
#include "registry/GameRegistry.h"
#include "registry/RuntimeGameServer.h"

namespace resident {

namespace {

bool Succeeded(std::int32_t code) {
    // 304 counts as success because OnAnswer turns a bodyless one into a failure when no list is
    // held.
    return (code >= 200 && code < 300) || code == 304;
}

}  // namespace

host::Routine VersionHelper::GetServerListFile(std::function<void(std::int32_t)> onError) {
    // Reset before the request goes out: a code left from an earlier fetch would end the wait loop
    // at once. The loop needs kWaiting to be negative and a final code not to be.
    Code = kWaiting;
    errorText_.clear();
    // Numbers this fetch, so a late answer to an earlier one is ignored instead of overwriting the
    // newer state.
    const std::uint64_t fetch = ++fetch_;
    const std::string url = GameConfig::GetPackageVersionFile();
    host::Log::Info(host::Format("下载服务器配置文件：{0}", url));

    host::net::HttpGetOptions options;
    options.retries = kRetries;
    options.timeout = kTimeoutSeconds;
    options.connectTimeout = kTimeoutSeconds;
    host::Ref<VersionHelper> self(this);
    host::net::HttpClient::Current().Get(url, options, [self, fetch](const host::net::HttpResponse* response) {
        if (self && self->fetch_ == fetch) self->OnAnswer(response);
    });

    while (Code < 0) co_yield nullptr;
    ReportOutcome(onError);
}

void VersionHelper::OnAnswer(const host::net::HttpResponse* response) {
    if (!response) {
        Code = kNoAnswer;
        errorText_ = "服务器配置文件下载失败:response == null";
        return;
    }
    Code = static_cast<std::int32_t>(response->statusCode);
    if (!response->statusMessage.empty()) errorText_ = response->statusMessage;
    host::Log::Info("response.StatusCode: " + std::to_string(Code) + "获得服务器配置 : " + response->text);
    // A 304 carries no body: the list already held is the current one. With
    // none held there is nothing to run on, and that is a failure.
    if (Code == 304 && response->text.empty()) {
        // Code stays 304, so ReportOutcome treats the fetch as a success and uses the held list.
        if (GameConfig::GameServerGroup.value()) return;
        Code = kNoAnswer;
        errorText_ = "304 without a server list held";
        return;
    }
    try {
        // A body that does not parse throws before the assignment, so a list held earlier stays in
        // place while the fetch is reported as failed.
        GameConfig::GameServerGroup = std::make_shared<GameServerGroup>(GameServerGroup::FromJson(response->text));
    } catch (const std::exception& e) {
        host::Log::Exception(e);
        Code = kNoAnswer;
        errorText_ = e.what();
    }
}

void VersionHelper::ReportOutcome(const std::function<void(std::int32_t)>& onError) {
    if (Succeeded(Code)) {
        GameStarReport::Send(GameRegistry::GameStarPhase::check_serverlist_cdn);
        LogMgr::LogTimeToLocalServer("LoginUpdatePanelMgr DownloadServerListFile URL Finished");
        // A success code implies a stored group, since OnAnswer overwrites Code when parsing fails
        // or a bodyless 304 finds none.
        GameConfig::RuntimeGameServer =
            std::make_shared<RuntimeGameServer>(*GameConfig::GameServerGroup.value(), nullptr);
        return;
    }
    GameStarReport::Send(GameRegistry::GameStarPhase::check_serverlist_cdn_error,
                         {{"get_server_list_error", std::to_string(Code)}, {"game_star_error_message", errorText_}});
    host::Log::Info("下载服务器配置出错 : " + std::to_string(Code));
    if (onError) onError(Code);
}

// 1536 gives 1.50KB and 1572864 gives 1.50MB. The limits are exclusive, so exactly 1048576 still
// shows as 1024.00KB.
std::string VersionHelper::ToFileSizeDisplay(std::int64_t size) {
    const auto x = static_cast<float>(size);
    if (size > 1073741824) return host::Format("{0:f2}GB", x / 1073741824.0f);
    if (size > 1048576) return host::Format("{0:f2}MB", x / 1048576.0f);
    return host::Format("{0:f2}KB", x / 1024.0f);
}

// The editor and the Windows player skip the comparison. Elsewhere the version must equal
// PackageVersion or an entry of OtherVersion as a string, so "1.2" does not match "1.2.0".
bool VersionHelper::AcceptsApplicationVersion(const GameServerGroup& group) {
    if (host::Application::isEditor()) return true;
    if (host::Application::platform() == host::RuntimePlatform::WindowsPlayer) return true;
    const std::string& version = host::Application::version();
    if (group.PackageVersion == version) return true;
    if (!group.OtherVersion) return false;
    return std::find(group.OtherVersion->begin(), group.OtherVersion->end(), version) != group.OtherVersion->end();
}

}  // namespace resident
