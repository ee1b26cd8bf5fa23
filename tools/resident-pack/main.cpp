// resident-pack: content source tree -> CDN folder + application folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "host/text/NumberParse.h"
#include "tools/lib/ContentPacker.h"
#include "tools/lib/MainLogicPacker.h"

namespace resident {

namespace {

// The defaults named here are not set by main, which only overwrites fields of PackOptions when an
// option is given. Keep the text in step with that type.
constexpr std::string_view kUsage = R"(usage: resident-pack --source DIR --cdn DIR --app DIR [options]

  --source DIR        content source tree (Assets/..., optional App/ and ServerList.json)
  --cdn DIR           output folder the content server serves
  --app DIR           output application folder
  --version TEXT      content version (default 1)
  --timestamp N       version timestamp (default 0)
  --manifest NAME     manifest name (default main)
  --version-file NAME version file name (default versions.json)
  --extensionless     bundle files without extension, served as <name>/<hash>.empty
  --main-logic FILE   main-logic image to split into GameMain_0.. parts
  --parts N           2 or 3 parts (default 2)
  --signing-key FILE  Ed25519 seed as 64 hex digits; signs the version file (players refuse
                      an unsigned one) and the main-logic parts' record
  --generate-key FILE write a new random seed to FILE (owner-only) unless it exists, then stop
  --keep-going        check every input and list all the bad ones, not only the first
  --help              this text

Every input is checked as what its extension says before anything is written.
Progress goes to standard error when it is a terminal; otherwise the tool is
quiet unless something fails. Exit status: 0 done, 1 an input or a write
failed, 2 a usage error.
)";

// The two overloads let main's generic `number` helper pick the parser from the type of the field
// it fills.
bool ParseNumber(std::string_view text, int& value) {
    return host::TryParseInt(text, value);
}
bool ParseNumber(std::string_view text, std::int64_t& value) {
    return host::TryParseInt64(text, value);
}

// Keeping an existing key counts as success, so a script can run this step repeatedly. Only an
// exception, such as a failed write, gives status 1.
int GenerateKey(const std::string& file) {
    try {
        if (crates::pack::MainLogicPacker::GenerateKey(file))
            std::cout << "wrote a new signing key to " << file << '\n';
        else
            std::cout << "keeping the signing key in " << file << '\n';
    } catch (const std::exception& e) {
        std::cerr << "resident-pack: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

// Counts decimal megabytes: 1,500,000 bytes become "1.5 MB". Even the largest 64-bit count fits
// the buffer, as it needs under 20 characters.
std::string Megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

// One line rewritten in place, for a person watching.
void ShowProgress(const crates::pack::PackProgress& p) {
    const bool checking = p.stage == crates::pack::PackProgress::Stage::Checking;
    // The carriage return goes back to the start of the line and the escape sequence \033[K erases
    // what a longer earlier text left behind. Without a newline, the next call overwrites this
    // one.
    std::fprintf(stderr, "\rresident-pack: %s %d/%d %s, %s\033[K", checking ? "checked" : "wrote", p.done, p.total,
                 checking ? "files" : "bundles", Megabytes(p.bytes).c_str());
    // The last step of a stage ends the line, so the next stage or the summary starts on a fresh
    // one.
    if (p.done == p.total) std::fputc('\n', stderr);
}

// Turns the outcome of packing into an exit status. PackFailed carries a list of bad inputs and
// prints a line for each; other exceptions print a single message. Both handlers then reach the
// final return of 1.
int Run(const crates::pack::PackOptions& options, bool onTerminal) {
    try {
        const auto result = crates::pack::ContentPacker::Pack(options);
        if (onTerminal)
            std::fprintf(stderr, "resident-pack: version %s: %d bundles, %d assets, %s in %s\n",
                         options.version.c_str(), result.bundles, result.assets, Megabytes(result.bytes).c_str(),
                         options.cdn.c_str());
        return 0;
    } catch (const crates::pack::PackFailed& e) {
        // Packing may have stopped in the middle of a progress line; the newline keeps the error
        // from being appended to it.
        if (onTerminal) std::fputc('\n', stderr);
        for (const auto& problem : e.problems())
            std::cerr << "resident-pack: " << problem.file << ": " << problem.reason << '\n';
        // The hint about --keep-going is left out when that option is already on, because the list
        // is then complete.
        std::cerr << "resident-pack: " << e.problems().size() << " input(s) cannot be packed; nothing was written"
                  << (options.keepGoing ? "" : " (--keep-going lists every bad input)") << '\n';
    } catch (const std::exception& e) {
        if (onTerminal) std::fputc('\n', stderr);
        std::cerr << "resident-pack: " << e.what() << '\n';
    }
    return 1;
}

}  // namespace

}  // namespace resident

// Fills PackOptions from left to right, then packs once the whole command line has been accepted.
// --help and --generate-key return from inside the loop, so arguments after them are not looked at
// and --source is not needed.
int main(int argc, char** argv) {
    using namespace resident;
    crates::pack::PackOptions options;
    const bool onTerminal = ::isatty(STDERR_FILENO) == 1;
    // The callback is set only for a terminal, which keeps carriage returns and escape sequences
    // out of redirected output.
    if (onTerminal) options.progress = ShowProgress;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Moves the loop's own index, captured by reference, so the value is not read again as an
        // option. `arg` still holds the option's name for the message. A lambda cannot return from
        // main, so a missing value ends the program with exit(2).
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "resident-pack: " << arg << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        // Takes the value through the helper above, so a missing value is reported before a
        // malformed one. The target's type selects the ParseNumber overload.
        auto number = [&](auto& target) {
            if (ParseNumber(value(), target)) return;
            std::cerr << "resident-pack: " << arg << " needs a number\n";
            std::exit(2);
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--source")
            options.source = value();
        else if (arg == "--cdn")
            options.cdn = value();
        else if (arg == "--app")
            options.app = value();
        else if (arg == "--version")
            options.version = value();
        else if (arg == "--timestamp")
            number(options.timestamp);
        else if (arg == "--manifest")
            options.manifestName = value();
        else if (arg == "--version-file")
            options.versionFileName = value();
        else if (arg == "--extensionless")
            options.extensionless = true;
        else if (arg == "--main-logic")
            options.mainLogic = value();
        else if (arg == "--parts")
            number(options.mainLogicParts);
        else if (arg == "--signing-key")
            options.signingKey = value();
        else if (arg == "--keep-going")
            options.keepGoing = true;
        else if (arg == "--generate-key")
            return GenerateKey(value());
        else {
            std::cerr << "resident-pack: unknown option " << arg << " (see --help)\n";
            return 2;
        }
    }
    // An empty value counts as missing too, so --source "" ends here with a usage error.
    if (options.source.empty()) {
        std::cerr << "resident-pack: --source is required (see --help)\n";
        return 2;
    }
    return Run(options, onTerminal);
}
