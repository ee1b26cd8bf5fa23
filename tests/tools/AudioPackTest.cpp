// Audio bundles through resident-pack: the audio list written from the
// bundles' items, and the refusals a content author meets.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "crates/BundleFile.h"
#include "support/AudioSamples.h"
#include "support/EngineFixture.h"

namespace resident {

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct PackRun {
    int exitCode;
    std::string err;
};

// Runs the packer through the shell with its three folders under dir, and reads its error text
// back from a file. The single quotes keep a path with spaces as one argument.
PackRun Pack(const fs::path& dir) {
    const fs::path err = dir / "stderr.txt";
    const std::string command = std::string("'") + RESIDENT_PACK_EXE + "' --source '" + (dir / "source").string() +
                                "' --cdn '" + (dir / "cdn").string() + "' --app '" + (dir / "app").string() +
                                "' >/dev/null 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    // An exit status lies in 0..255, so -1 marks a run that did not end by exiting.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(err)};
}

// The bytes of one asset from whichever bundle of the CDN folder holds it.
std::string AssetText(const fs::path& cdn, const std::string& assetPath) {
    for (const auto& entry : fs::directory_iterator(cdn)) {
        if (entry.path().extension() != ".bundle") continue;
        const std::string file = ReadFile(entry.path());
        const auto bytes = host::crypto::AsBytes(file);
        const auto table = crates::BundleFile::ReadTable(bytes);
        // Entry offsets count from the start of the data section: with dataStart 100, offset 20
        // and size 5 the asset is bytes 120 to 124.
        for (const auto& e : table.entries)
            if (e.path == assetPath) return file.substr(table.dataStart + e.offset, e.size);
    }
    return {};
}

// The node has no identifier field, so the packer takes its name as the audio identifier.
std::string ItemNode(const std::string& id, const std::string& clip) {
    return R"({"name": ")" + id + R"(", "components": [{"type": "AudioItem", "fields": {"clips": [")" + clip +
           R"("]}}]})";
}

class AudioPack : public ::testing::Test {
protected:
    // Lays down two audio bundles with one item and one clip each, plus a template without an
    // AudioController, which must stay out of the written list.
    AudioPack() {
        const fs::path source = dir_.path() / "source";
        host::test::WriteFile(source / "Assets/zPak/Audio/hit.ogg", host::test::OggBytes(host::test::Tone(900, 0.2)));
        host::test::WriteFile(source / "Assets/zPak/Audio/click.wav",
                              host::test::WavBytes(host::test::Tone(1500, 0.1)));
        Bundle("AudioBase", {ItemNode("Click", "Assets/zPak/Audio/click.wav")});
        Bundle("Battle", {ItemNode("Hit", "Assets/zPak/Audio/hit.ogg")});
        Write(source / "Assets/zPak/UI/Plain.prefab", R"({"name": "Plain"})");
    }

    // The name serves as file name and root node name; the packer takes the bundle name from the
    // file. Using a name again replaces that template.
    void Bundle(const std::string& name, std::initializer_list<std::string> items) {
        std::string children;
        for (const auto& item : items) children += (children.empty() ? "" : ",") + item;
        Write(dir_.path() / "source/Assets/zPak/Audio" / (name + ".prefab"),
              R"({"name": ")" + name + R"(", "components": [{"type": "AudioController"}], "children": [)" + children +
                  "]}");
    }

    host::test::TempDir dir_;
};

}  // namespace

TEST_F(AudioPack, WritesTheAudioListFromTheBundles) {
    const PackRun run = Pack(dir_.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto list = nlohmann::json::parse(AssetText(dir_.path() / "cdn", "Assets/zPak/AudioInfo.json"));
    // nlohmann::json reads a braced list of pairs that each start with a string as an object, so
    // this is {"Click": "AudioBase", "Hit": "Battle"}.
    EXPECT_EQ(list, nlohmann::json({{"Click", "AudioBase"}, {"Hit", "Battle"}}));
}

// Spoils the good tree in one way at a time, so a refusal can come from that case alone, and packs
// once more at the end with a valid list.
TEST_F(AudioPack, RefusesWhatCannotPlay) {
    const fs::path audio = dir_.path() / "source/Assets/zPak/Audio";
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* message;
    };
    // Messages are fragments of the error text. The last one stops at "both" because the bundle
    // named first depends on the order in which the assets are visited.
    const Case cases[] = {
        {"a clip that does not decode", [&] { Write(audio / "broken.wav", "RIFF....WAVEjunk"); },
         "cannot pack Assets/zPak/Audio/broken.wav"},
        {"an audio list that is not JSON", [&] { Write(audio / "../AudioInfo.json", R"({"Hit": )"); },
         "AudioInfo.json must be a JSON object"},
        {"an audio list of other things", [&] { Write(audio / "../AudioInfo.json", R"({"Hit": 3})"); },
         "AudioInfo.json must be a JSON object"},
        {"an item without its clip", [&] { Bundle("Lost", {ItemNode("Gone", "Assets/zPak/Audio/none.wav")}); },
         "item Gone plays Assets/zPak/Audio/none.wav, which is not an audio clip"},
        {"one identifier in two bundles", [&] { Bundle("Twice", {ItemNode("Hit", "Assets/zPak/Audio/hit.ogg")}); },
         "audio identifier Hit is in both"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        const PackRun run = Pack(dir_.path());
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Removes whatever a case may have added; fs::remove merely returns false for a file that
        // is not there, so no case needs its own cleanup.
        fs::remove(audio / "broken.wav");
        fs::remove(audio / "../AudioInfo.json");
        fs::remove(audio / "Lost.prefab");
        fs::remove(audio / "Twice.prefab");
    }
    // A list of its own that is valid is used as it stands.
    Write(audio / "../AudioInfo.json", R"({"Alias": "Battle"})");
    ASSERT_EQ(Pack(dir_.path()).exitCode, 0);
    // Byte equality shows the list was not rebuilt: a built one would hold Click and Hit and be
    // indented.
    EXPECT_EQ(AssetText(dir_.path() / "cdn", "Assets/zPak/AudioInfo.json"), R"({"Alias": "Battle"})");
}

}  // namespace resident
