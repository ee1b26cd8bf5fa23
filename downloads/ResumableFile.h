#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "downloads/BeneathFolder.h"
#include "downloads/DownloadObject.h"

namespace resident::Game::Downloads {

// The partial data of one object and the checks that guard it: a response is
// appended to the partial file only when its range, length and encoding match
// exactly, a whole response that cannot be written in place goes through a
// ".full" file and must verify first, and nothing becomes the target file
// before its digest matches. One per download call; the partial file outlives
// it for a later resume. Every file is reached below the object's Root
// without following links, so a link planted in the cache fails the call.
class ResumableFile {
public:
    explicit ResumableFile(DownloadObject value);
    ~ResumableFile();
    ResumableFile(const ResumableFile&) = delete;
    ResumableFile& operator=(const ResumableFile&) = delete;

    const DownloadObject Object;

    // Bytes written from the current response.
    std::int64_t Received() const { return received_; }
    // The current response has status 200.
    bool IsFullResponse() const { return isFullResponse_; }
    // Length of the partial file, 0 when there is none.
    std::int64_t Length() const;
    // What is on disk for progress: the partial file, or the bytes of a
    // whole response still going into the ".full" file.
    std::int64_t AvailableBytes() const;

    // Checks a response's status and headers (empty text means an absent
    // header) and opens the file it goes into. Nothing when already open.
    void Begin(std::int64_t status, std::string_view contentRange, std::string_view contentEncoding,
               std::string_view contentLength, std::int64_t offset, std::int64_t requestedEnd, bool allowResume);
    // Appends response bytes; they are on disk when this returns.
    void Write(const std::uint8_t* bytes, int count);
    // Closes the response; true when the partial file now holds Size bytes.
    bool End(bool success);
    // Turns a complete, verified partial file into the target file.
    bool Commit();
    // Closes and deletes the partial file.
    void Reset();
    void Close();
    // Closes and deletes the ".full" file; the partial file stays.
    void Dispose();

    // "bytes <start>-<end>/<total>" with plain decimal numbers.
    static bool ParseRange(std::string_view value, std::int64_t& start, std::int64_t& end, std::int64_t& total);

private:
    void Open(const std::filesystem::path& relative, bool append);

    std::int64_t received_ = 0;
    bool isFullResponse_ = false;
    int writer_ = -1;
    std::int64_t responseLimit_ = 0;
    bool resumable_ = false;
    const BeneathFolder folder_;
    const std::filesystem::path part_;
    const std::filesystem::path full_;
    const std::filesystem::path target_;
};

}  // namespace resident::Game::Downloads
