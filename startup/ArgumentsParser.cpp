/*
 * Turns a command line into a map from key to text, ignoring case in keys, and answers lookups
 * from it. The first Find parses the process's own arguments unless Parse was called before.
 */
#include "startup/ArgumentsParser.h"

#include <fstream>
#include <iterator>

#include "host/text/Strings.h"

namespace resident {

void ArgumentsParser::Parse(const std::vector<std::string>& arguments) {
    host::IgnoreCaseMap<std::string> parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!host::StartsWith(argument, "-")) continue;
        auto first = argument.find_first_not_of('-');
        // Strips all leading dashes, so "-port" and "--port" are the same key; an argument of
        // dashes alone gets the empty key.
        std::string key = first == std::string::npos ? std::string() : argument.substr(first);
        std::string value = "true";
        // The next argument is taken as the value unless it starts with a dash: "-port 80 -fast"
        // gives port = "80" and fast = "true". The increment keeps a consumed value from being
        // examined again.
        if (i + 1 < arguments.size() && !host::StartsWith(arguments[i + 1], "-")) value = arguments[++i];
        // A repeated key keeps its last value.
        parsed.insert_or_assign(std::move(key), std::move(value));
    }
    _arguments = std::move(parsed);
}

std::vector<std::string> ArgumentsParser::ProcessArguments() {
    // The kernel's copy of argv: NUL-separated, program name first.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\0', start);
        // Covers a last argument that has no closing NUL.
        if (end == std::string::npos) end = all.size();
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

const std::string* ArgumentsParser::Find(std::string_view key) {
    auto& arguments = _arguments.value();
    // `arguments` refers to the slot itself, so it is filled once Parse has assigned the map.
    if (!arguments) Parse(ProcessArguments());
    auto it = arguments->find(key);
    return it == arguments->end() ? nullptr : &it->second;
}

}  // namespace resident
