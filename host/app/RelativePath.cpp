#include "host/app/RelativePath.h"

namespace resident::host {
namespace {

RelativePath::Fault SegmentFault(std::string_view segment, RelativePath::Rules rules) {
    using Fault = RelativePath::Fault;
    const bool plain = rules == RelativePath::Rules::Plain;
    if (plain && segment.empty()) return Fault::EmptySegment;
    if (plain && segment == ".") return Fault::CurrentSegment;
    if (segment == "..") return Fault::ParentSegment;
    return Fault::None;
}

}  // namespace

RelativePath::Fault RelativePath::Check(std::string_view path, Rules rules) {
    if (path.empty()) return Fault::Empty;
    if (path.find('\0') != std::string_view::npos) return Fault::NulCharacter;
    if (path.find('\\') != std::string_view::npos) return Fault::Backslash;
    if (rules == Rules::Plain && path.find(':') != std::string_view::npos) return Fault::Colon;
    if (path.front() == '/') return Fault::Absolute;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (Fault fault = SegmentFault(path.substr(start, end - start), rules); fault != Fault::None) return fault;
        start = end + 1;
    }
    return Fault::None;
}

}  // namespace resident::host
