#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace resident::crates {

enum class VerifyMode { Size, Hash };

// Package-wide settings, set by the start-up controller before the versions
// are initialised.
struct CratesSettings {
    // File name of the version file under the download address.
    static inline std::string customVersionFileName = "versions.json";
    // By size: a cached file whose length matches is taken as it is. By
    // hash: its digest is checked as well.
    static inline VerifyMode verifyMode = VerifyMode::Hash;
    // Bundles that are missing or out of date are fetched when an asset of
    // them is loaded asynchronously.
    static inline bool autoUpdate = false;
    static inline std::string downloadURL;
    // File name -> URL; when empty the URL is downloadURL + "/" + name.
    static inline std::function<std::string(std::string_view fileName)> customURLBuilder;
    static inline bool logEnabled = false;
    // Files of one download in flight at once.
    static inline int downloadingMaxNumber = 4;
    // Failed attempts a file of a download may have (negative counts as 0).
    static inline int failedTryAgain = 3;
    // Where versions, manifests and bundles are kept; empty means
    // "<persistent data>/Crates".
    static inline std::filesystem::path cacheFolder;

    static std::string UrlOf(std::string_view fileName);
    static std::filesystem::path CacheFolder();
    // Writes "[Crates] " + message when the package's log is switched on.
    static void Log(std::string_view message);
};

}  // namespace resident::crates
