#pragma once

#include <string>

namespace resident {

// Addresses and keys that differ per deployment and so live in the packaged
// configuration ("Configs/DeploymentSetting.json" in the application folder)
// rather than in code: the download server's base address (ending in
// "/data/"), the gate server (port 8800), the local-network log server (port
// 5000) and the key of the ahead-of-time metadata.
struct DeploymentSetting {
    static constexpr const char* kPath = "Configs/DeploymentSetting.json";

    std::string DownloadServerUrl;
    std::string GateServerUrl;
    std::string MossLogServer;
    std::string AotKey;

    // Read once from the application folder (again after the application is
    // configured anew). A missing or unreadable file gives empty values and
    // one warning: nothing of the start-up can reach a server then, which the
    // first request reports.
    static const DeploymentSetting& Current();
    static DeploymentSetting FromJson(std::string_view text);
};

}  // namespace resident
