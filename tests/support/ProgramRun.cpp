/*
 * Runs a program through the shell with its output sent to two scratch files, then reads them back
 * together with the exit status.
 */
#include "support/ProgramRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace resident::host::test {

namespace {

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string Quoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so an embedded quote closes the string, adds an
    // escaped quote and reopens it: a'b becomes 'a'\''b'.
    for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ProgramRun RunProgram(const std::string& program, const std::string& arguments, const std::filesystem::path& scratch) {
    const auto out = scratch / "program.stdout";
    const auto err = scratch / "program.stderr";
    const std::string command = Quoted(program) + " " + arguments + " </dev/null >" + Quoted(out) + " 2>" + Quoted(err);
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
}

}  // namespace resident::host::test
