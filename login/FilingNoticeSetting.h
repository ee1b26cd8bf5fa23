#pragma once

#include <string>
#include <string_view>

namespace resident {

// The filing notice of the Chinese market shown on the login screen: one
// filing number for the iOS channels, one for the Android channels, and the
// public lookup page the notice opens. Settings of the application folder.
struct FilingNoticeSetting {
    static constexpr std::string_view kPath = "Configs/FilingNotice.json";

    std::string IosFilingNumber;
    std::string AndroidFilingNumber;
    std::string LookupUrl;

    // The packaged file, read again when the application is configured anew;
    // empty values (and a warning) when it is missing or unreadable.
    static const FilingNoticeSetting& Current();
    static FilingNoticeSetting FromJson(std::string_view text);

    // The notice for a package channel: "备案号：" and the channel's number,
    // or "" for channels that show none.
    std::string TextFor(std::string_view channelId) const;
};

}  // namespace resident
