#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/codeload/MainLogicRecord.h"
#include "host/tasks/Task.h"
#include "host/tasks/TaskCompletionSource.h"

namespace resident::Kestrel::Utility::Tools {

// Loads the two or three parts of the main-logic assembly with bounded
// concurrency, keeps what arrived across failed attempts, joins and unpacks
// them and hands the image to a validation callback.
class HotfixDllParts {
public:
    using Bytes = std::vector<std::uint8_t>;
    // An empty result counts as "no part".
    using PartLoader = std::function<host::Task<Bytes>(std::int32_t index)>;
    using Validate = std::function<void(const Bytes& image)>;
    using Record = host::codeload::MainLogicRecord;

    static constexpr std::int32_t kConcurrency = 3;
    // The content asset names of the parts: index 0, 1 and, when the content
    // has it, 2. The build pipeline writes them under these names.
    static constexpr std::string_view PartNameFormat = "GameMain_{0}";
    static std::string PartName(std::int32_t index);

    explicit HotfixDllParts(std::int32_t count);

    std::int32_t Count() const { return static_cast<std::int32_t>(state_->_parts.size()); }

    // A call while a load runs shares that load: it gets the same image or the
    // same error, and its own loader and callback are not used.
    host::Task<Bytes> LoadAsync(PartLoader loadPart, Validate validate);

    // The signed record the next attempts hold the parts to; none checks
    // only what the parts say about themselves (unsigned development builds).
    void SetRecord(std::optional<Record> record) { state_->record = std::move(record); }

    // Joins the parts in order and inflates the result when it is a gzip
    // member, never into more than the image size; with a record every part
    // must match it before anything is joined or inflated. Throws
    // host::InvalidDataError with the fixed messages.
    static Bytes Decode(std::span<const Bytes> parts, const Record* record = nullptr);

private:
    struct Pending {
        std::vector<host::TaskCompletionSource<Bytes>> waiters;
    };
    // Load routines may outlive a call; they share this with the object.
    struct State {
        std::vector<Bytes> _parts;
        std::shared_ptr<Pending> _pending;
        std::optional<Record> record;
    };

    static host::Task<void> Complete(std::shared_ptr<State> state, std::shared_ptr<Pending> pending,
                                     PartLoader loadPart, Validate validate);
    static host::Task<Bytes> CoreLoad(std::shared_ptr<State> state, PartLoader loadPart, Validate validate);
    static void EmptySlots(State& state);
    static host::Task<void> LoadPart(std::shared_ptr<State> state, PartLoader loadPart, std::int32_t index);

    std::shared_ptr<State> state_;
};

}  // namespace resident::Kestrel::Utility::Tools
