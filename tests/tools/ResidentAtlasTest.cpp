// The resident-atlas command line, and its output packed by resident-pack and
// loaded back as the glyph atlas the floating text draws with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "crates/AssetType.h"
#include "crates/Crates.h"
#include "crates/CratesSettings.h"
#include "floatingtext/DamageTextGlyphAtlas.h"
#include "support/ContentDownload.h"
#include "support/ContentKey.h"
#include "support/EngineFixture.h"
#include "support/ProgramRun.h"
#include "support/TestHttpServer.h"

namespace resident {

namespace {

namespace fs = std::filesystem;
using host::test::ProgramRun;
using host::test::Quoted;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

ProgramRun Atlas(const fs::path& scratch, const std::string& args) {
    return host::test::RunProgram(RESIDENT_ATLAS_EXE, args, scratch);
}

// The language goes in as given, so a name with special characters must arrive already quoted.
// Callers may append options; in "--size 24 --size huge" the later value is expected to be judged.
std::string Build(const std::string& language, const fs::path& out) {
    return "--language " + language + " --font " + Quoted(kFont) + " --out " + Quoted(out) + " --size 24";
}

// Exit code 2 marks a command line that is itself wrong, 1 a well-formed one whose font or word
// file cannot be read.
TEST(ResidentAtlasCli, HelpAndUsageErrors) {
    host::test::TempDir dir;
    const ProgramRun help = Atlas(dir.path(), "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: resident-atlas"), std::string::npos);
    EXPECT_NE(help.out.find("NAME.glyphatlas"), std::string::npos) << "says what it writes";

    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    const fs::path out = dir.path() / "out";
    const Case cases[] = {
        {"--frobnicate x", 2, "unknown option --frobnicate"},
        {"--language", 2, "--language needs a value"},
        {"--language en --font " + Quoted(kFont), 2, "--out is required"},
        {Build("en", out) + " --size huge", 2, "--face, --size and --spread take numbers"},
        {Build("en", out) + " --size 4", 2, "--size must be 8..256"},
        {"--language en --font " + Quoted(dir.path() / "none.ttf") + " --out " + Quoted(out), 1,
         "cannot read " + (dir.path() / "none.ttf").string() + ": No such file or directory"},
        {Build("en", out) + " --words " + Quoted(dir.path() / "none.txt"), 1,
         "cannot read " + (dir.path() / "none.txt").string() + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ProgramRun run = Atlas(dir.path(), c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find("resident-atlas: " + c.message), std::string::npos) << run.err;
    }
    // This covers the last two cases as well, whose options are well formed: an unreadable input
    // must be noticed before the output folder is made.
    EXPECT_FALSE(fs::exists(out));
}

TEST(ResidentAtlasCli, RefusesALanguageNameThatLeavesTheOutputFolder) {
    if (!fs::exists(kFont)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    host::test::TempDir dir;
    // The output folder sits three levels down so that a climbing name still lands in the
    // temporary folder: a/b/out/../../evil is a/evil, where the scan below would find its images.
    const fs::path out = dir.path() / "a/b/out";
    for (const char* name : {"../../evil", "..", "/tmp/evil", "sub/name", ".hidden", "a\\\\b"}) {
        SCOPED_TRACE(name);
        const ProgramRun run = Atlas(dir.path(), Build(Quoted(name), out));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("must be a plain name"), std::string::npos) << run.err;
    }
    // Searches from the top of the temporary folder, since a stray image would lie outside out.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        EXPECT_NE(entry.path().extension(), ".png") << entry.path();
}

TEST(ResidentAtlasCli, WritesItsThreeFilesQuietlyOrSaysWhyNot) {
    if (!fs::exists(kFont)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    host::test::TempDir dir;
    const ProgramRun run = Atlas(dir.path(), Build("zh-CN", dir.path() / "out"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Joining both streams lets one comparison cover them, and text on either one appears in the
    // failure.
    EXPECT_EQ(run.out + run.err, "") << "no terminal, nothing to say";
    for (const char* file : {"zh-CN.glyphatlas", "zh-CN_shared.png", "zh-CN_language.png"})
        EXPECT_TRUE(fs::is_regular_file(dir.path() / "out" / file)) << file;

    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool runs. With a regular file as its parent, occupied/out cannot be created.
    std::ofstream(dir.path() / "occupied") << "a file";
    const ProgramRun blocked = Atlas(dir.path(), Build("en", dir.path() / "occupied/out"));
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_NE(blocked.err.find((dir.path() / "occupied").string()), std::string::npos) << blocked.err;
    EXPECT_NE(blocked.err.find("Not a directory"), std::string::npos) << blocked.err;
}

// What the atlas tool writes into a content tree is what the packer packs as
// a glyph atlas, and what the package loads with both its textures.
class AtlasToolOutputPacked : public host::test::EngineFixture {
protected:
    host::test::TempDir dir_;
};

// Runs the whole chain: build the atlas inside the source tree, pack it with a signing key,
// download the packed content into a cache, then load the asset by its path.
TEST_F(AtlasToolOutputPacked, LoadsAsAGlyphAtlasWithItsTextures) {
    if (!fs::exists(kFont)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const fs::path source = dir_.path() / "source";
    const fs::path fonts = source / "Assets/zPak/Fonts";
    // A tab parts the key, Crit, from its text; the key is what the lookup at the end asks for.
    std::ofstream(dir_.path() / "words.txt") << "Crit\tCRIT\n";
    const ProgramRun atlas =
        Atlas(dir_.path(), Build("English", fonts) + " --words " + Quoted(dir_.path() / "words.txt"));
    ASSERT_EQ(atlas.exitCode, 0) << atlas.err;
    const fs::path cdn = dir_.path() / "cdn";
    // The packer below signs with the key file at this path, so this has to come before the pack
    // run.
    const fs::path key = crates::test::UseContentKey(dir_.path() / "key");
    const ProgramRun pack = host::test::RunProgram(RESIDENT_PACK_EXE,
                                                   "--source " + Quoted(source) + " --cdn " + Quoted(cdn) + " --app " +
                                                       Quoted(dir_.path() / "app") + " --signing-key " + Quoted(key),
                                                   dir_.path());
    ASSERT_EQ(pack.exitCode, 0) << pack.err;

    // These settings are static and have to be in place before the download starts; the file URL
    // makes the packed folder the download source.
    crates::CratesSettings::cacheFolder = dir_.path() / "cache";
    crates::CratesSettings::autoUpdate = true;
    crates::CratesSettings::downloadURL = "file://" + cdn.string();
    crates::test::DownloadMainContent([&] { Step(); });
    // A failed ASSERT inside a helper returns from that helper alone, so the test has to stop here
    // itself.
    ASSERT_FALSE(HasFatalFailure());

    using Game::FloatingText::DamageTextGlyphAtlas;
    auto handle = crates::Crates::LoadAsset("Assets/zPak/Fonts/English.glyphatlas",
                                            crates::AssetType::Of<DamageTextGlyphAtlas>("glyphatlas"));
    ASSERT_TRUE(handle);
    auto* loaded = handle->GetAsset<DamageTextGlyphAtlas>();
    ASSERT_NE(loaded, nullptr) << handle->lastError();
    std::optional<std::string> invalid;
    // English is the --language value the atlas was built with; on failure invalid supplies the
    // reason to print.
    EXPECT_TRUE(loaded->ValidateRuntime("English", invalid)) << invalid.value_or("");
    ASSERT_NE(loaded->SharedAtlasTexture(), nullptr);
    // The texture carries the name of its PNG file without the extension, English_shared.png.
    EXPECT_EQ(loaded->SharedAtlasTexture()->name(), "English_shared");
    Game::FloatingText::DamageTextLocalizedEntry crit;
    EXPECT_TRUE(loaded->TryGetLocalizedEntry("Crit", crit));
    // Released after the last use of loaded, a plain pointer obtained through this handle.
    handle->Release();
}

}  // namespace

}  // namespace resident
