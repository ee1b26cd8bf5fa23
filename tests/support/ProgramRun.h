#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace resident::host::test {

// A built program run as a person runs it from a shell: its exit status and
// what it wrote on each stream. Standard input is empty and neither stream is a
// terminal, which is how scripts and CI meet the program.
struct ProgramRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;

    bool Says(std::string_view text) const {
        return out.find(text) != std::string::npos || err.find(text) != std::string::npos;
    }
};

// `arguments` are shell words, so quote paths with Quoted(). `scratch` holds the captured streams.
ProgramRun RunProgram(const std::string& program, const std::string& arguments, const std::filesystem::path& scratch);
std::string Quoted(const std::filesystem::path& path);

}  // namespace resident::host::test
