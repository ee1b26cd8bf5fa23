/*
 * Packs a small source tree with ContentPacker and checks what lands in the cdn and app folders.
 * The fixture writes the inputs once per test, and Options turns them into one pack run with its
 * own output folders. The tests then read those folders back as maps from relative path to bytes.
 * One test follows the way a client would take: manifest, bundle table, parts, signed record and
 * finally the joined image. The refusal cases spoil one input at a time and expect an exception
 * whose text names the problem.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "crates/BundleFile.h"
#include "crates/Manifest.h"
#include "downloads/HotfixDllParts.h"
#include "host/Errors.h"
#include "host/codeload/MainLogicRecord.h"
#include "host/crypto/Ed25519.h"
#include "resources/AssetInfoList.h"
#include "resources/ContentFixture.h"
#include "tools/lib/ContentPacker.h"

namespace resident {

namespace {

namespace fs = std::filesystem;
using resources_test::Write;

constexpr const char* kSeed = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";

// Keys are relative paths with forward slashes and values are raw bytes read in binary mode.
// Comparing two maps with == therefore checks the set of files and every byte of their contents in
// one step.
std::map<std::string, std::string> Files(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), root).generic_string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

class Packer : public ::testing::Test {
protected:
    // The sprite's rect of 4 by 4 pixels fits in the 8 by 8 picture that WritePng makes. The files
    // outside the asset folder, GameMain.dll and signing.key, reach the packer only through the
    // options.
    Packer() {
        source_ = temp_.path() / "source";
        Write(source_ / "Assets/zPak/Main/Config.txt", "config");
        Write(source_ / "Assets/zPak/UI/Views/MainView.prefab", R"({"name": "MainView"})");
        resources_test::WritePng(source_ / "Assets/zPak/UI/Icons/Icons.png");
        Write(source_ / "Assets/zPak/UI/Icons/Icons.spriteatlas",
              R"({"texture": "Icons.png", "uiAtlas": true, "sprites": [{"name": "sword", "rect": [0, 0, 4, 4]}]})");
        Write(source_ / "App/Configs/Extra.json", "{}");
        // The image is filled with a varied pattern, so that swapped or lost pieces change the
        // result. Byte 1 is 7919 % 251 = 138 and byte 2 is 25; the sequence repeats after 251
        // bytes.
        std::string image(40'000, '\0');
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 7919) % 251);
        Write(temp_.path() / "GameMain.dll", image);
        // The key file holds the seed as hexadecimal text with a line end, so the packer has to
        // cope with the trailing newline.
        Write(temp_.path() / "signing.key", std::string(kSeed) + "\n");
    }

    // Runs with different names share every input and differ only in their output folders. The
    // timestamp is fixed because a clock reading could make two otherwise equal packs differ.
    crates::pack::PackOptions Options(const std::string& out) const {
        crates::pack::PackOptions options;
        options.source = source_;
        options.cdn = temp_.path() / out / "cdn";
        options.app = temp_.path() / out / "app";
        options.timestamp = 1700000000;
        options.mainLogic = temp_.path() / "GameMain.dll";
        options.mainLogicParts = 3;
        options.signingKey = temp_.path() / "signing.key";
        return options;
    }

    host::test::TempDir temp_;
    fs::path source_;
};

TEST_F(Packer, SameInputGivesByteIdenticalOutput) {
    crates::pack::ContentPacker::Pack(Options("one"));
    crates::pack::ContentPacker::Pack(Options("two"));
    const auto cdn = Files(temp_.path() / "one/cdn");
    EXPECT_EQ(cdn, Files(temp_.path() / "two/cdn"));
    EXPECT_EQ(Files(temp_.path() / "one/app"), Files(temp_.path() / "two/app"));
    // Two empty folders would also compare equal, so this makes sure that something was packed.
    EXPECT_TRUE(cdn.count("versions.json") && cdn.count("ServerList.json"));
}

TEST_F(Packer, MainLogicPartsJoinToTheSignedImage) {
    const auto options = Options("out");
    crates::pack::ContentPacker::Pack(options);
    const auto cdn = Files(options.cdn);
    // Points into the manifest held by the optional below, so it is valid only while that manifest
    // stays in place.
    const crates::ManifestBundle* mainBundle = nullptr;
    std::optional<crates::Manifest> manifest;
    for (const auto& [name, text] : cdn)
        if (name.starts_with("main_")) manifest = crates::Manifest::Parse(text);
    ASSERT_TRUE(manifest);
    mainBundle = manifest->FindBundleOf("Assets/zPak/Main/GameMain_0.bytes");
    ASSERT_NE(mainBundle, nullptr);
    const std::string& file = cdn.at(mainBundle->file);
    const host::crypto::ByteVector bytes(file.begin(), file.end());
    // Entry offsets count from the start of the data area, not of the file. An entry with offset
    // 10 and size 5 covers the file bytes from dataStart + 10 up to, but not including, dataStart
    // + 15.
    const auto table = crates::BundleFile::ReadTable(bytes);
    std::map<std::string, host::crypto::ByteVector> assets;
    for (const auto& e : table.entries)
        assets[e.path].assign(bytes.begin() + static_cast<std::ptrdiff_t>(table.dataStart + e.offset),
                              bytes.begin() + static_cast<std::ptrdiff_t>(table.dataStart + e.offset + e.size));
    // Parts are collected by number, since Decode gets them as a plain sequence and joins them in
    // that order. A missing part makes at() throw, which fails the test.
    std::vector<Kestrel::Utility::Tools::HotfixDllParts::Bytes> parts;
    for (int i = 0; i < 3; ++i) parts.push_back(assets.at("Assets/zPak/Main/GameMain_" + std::to_string(i) + ".bytes"));
    EXPECT_EQ(parts[0][0], 0x1F) << "gzip";
    // The public key comes from the app folder while the record it checks comes from the cdn
    // bundle, so the two outputs of one run have to match.
    const auto publicKey = host::crypto::Ed25519ParsePublicKey(Files(options.app).at("GameMain.pub"));
    ASSERT_TRUE(publicKey);
    std::string error;
    const auto record =
        host::codeload::MainLogicRecord::Verify(assets.at("Assets/zPak/Main/GameMain_Record.bytes"), *publicKey, error);
    ASSERT_TRUE(record) << error;
    // Decode receives the verified record along with the parts, so the record has to be checked
    // first.
    const auto image = Kestrel::Utility::Tools::HotfixDllParts::Decode(parts, &*record);
    std::ifstream in(temp_.path() / "GameMain.dll", std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(std::string(image.begin(), image.end()), original);
    EXPECT_EQ(record->imageSize, original.size());
    // The signature covers the joined, unpacked image and not the compressed parts.
    EXPECT_TRUE(host::crypto::Ed25519Verify(image, record->imageSignature, *publicKey));

    // The sprite sits in its atlas's bundle, the asset list lists every asset.
    EXPECT_EQ(manifest->FindBundleOf("Assets/zPak/UI/Icons/Icons/sword.sprite"),
              manifest->FindBundleOf("Assets/zPak/UI/Icons/Icons.spriteatlas"));
    const auto list = AssetInfoList::Decode(assets.at("Assets/zPak/Main/AssetInfosBin.bytes"));
    ASSERT_TRUE(list);
    // The index finds assets without their extension, both by bare name, as in GameMain_2, and by
    // folder and name, as in Main/Config.
    const auto index = AssetInfoList::ParseAssetInfo(*list);
    EXPECT_TRUE(index.count("sword") && index.at("sword")->UIAtlas);
    EXPECT_TRUE(index.count("GameMain_2") && index.count("Main/Config"));
}

TEST_F(Packer, BadInputIsRefusedWithAClearMessage) {
    struct Case {
        const char* name;
        std::function<void(crates::pack::PackOptions&)> spoil;
        const char* message;
    };
    // Each spoil function either edits the options or adds a file to the source tree.
    // Other/Config.txt clashes with the Main/Config.txt from the constructor because both have the
    // bare name Config.
    const Case cases[] = {
        {"four parts", [](auto& o) { o.mainLogicParts = 4; }, "2 or 3"},
        {"no signing key", [](auto& o) { o.signingKey.reset(); }, "signing key"},
        {"short signing key",
         [&](auto& o) {
             Write(temp_.path() / "bad.key", "abcd");
             o.signingKey = temp_.path() / "bad.key";
         },
         "64 hexadecimal"},
        {"backslash in a file name", [&](auto&) { Write(source_ / "Assets/zPak/Main/a\\b.txt", "x"); }, "backslash"},
        {"bare name twice", [&](auto&) { Write(source_ / "Assets/zPak/Other/Config.txt", "y"); }, "Config"},
        {"hostile version file name", [](auto& o) { o.versionFileName = "../versions.json"; }, "leaves its folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Options are built anew for each case, so a change made by one spoil function does not
        // reach the next.
        auto options = Options("bad");
        c.spoil(options);
        try {
            crates::pack::ContentPacker::Pack(options);
            ADD_FAILURE() << "packed anyway";
        } catch (const std::exception& e) {
            // Only a fragment of the message is compared, which leaves the rest of the wording
            // free to change.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // The source tree is shared by all cases, so added files are removed after each one;
        // otherwise the next case could be refused for the previous reason. Removing a path that
        // does not exist is harmless.
        fs::remove(source_ / "Assets/zPak/Main/a\\b.txt");
        fs::remove_all(source_ / "Assets/zPak/Other");
    }
}

}  // namespace

}  // namespace resident
