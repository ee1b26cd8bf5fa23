/*
 * Checks the MD5 and SHA-256 helpers against published digests, then uses the checked one-shot
 * functions as the reference for the file versions. The same message must give the same digest
 * whether it arrives whole, in pieces through a hasher object, or streamed from disk. The file
 * tests work in a directory that is made before and removed after the test.
 */
#include "host/crypto/Hasher.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/Errors.h"

namespace resident {

namespace {

using namespace host::crypto;

TEST(HasherTest, Md5Rfc1321Suite) {
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [message, digest] : suite) EXPECT_EQ(Md5Hex(std::string_view(message)), digest) << message;
}

TEST(HasherTest, Sha256Fips180Vectors) {
    EXPECT_EQ(Sha256Hex(std::string_view("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex(std::string_view("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // One million 'a', fed in uneven pieces to exercise the incremental path.
    Sha256Hasher hasher;
    // 999 is not a multiple of the 64-byte block (15 * 64 + 39), so pieces keep ending inside a
    // block and the hasher must carry the rest over.
    const std::string piece(999, 'a');
    for (int i = 0; i < 1001; ++i) hasher.Update(piece);
    // 999 * 1001 is 999,999, so this last piece is a single byte.
    hasher.Update(std::string(1000000 - 999 * 1001, 'a'));
    EXPECT_EQ(hasher.FinalHex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(HasherTest, FinalResetsForTheNextMessage) {
    Md5Hasher hasher;
    hasher.Update(std::string_view("message ")).Update(std::string_view("digest"));
    EXPECT_EQ(hasher.FinalHex(), "f96b697d7cb7938d525a2f31aaf161d0");
    hasher.Update(std::string_view("abc"));
    const ByteVector raw = hasher.Final();
    EXPECT_EQ(raw.size(), 16u);
    EXPECT_EQ(ToHex(raw), "900150983cd24fb0d6963f7d28e17f72");
    // Nothing was fed since Final, so this must be the digest of the empty message; it shows that
    // the raw form resets the state too.
    EXPECT_EQ(hasher.FinalHex(), "d41d8cd98f00b204e9800998ecf8427e");
}

class HashFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        directory_ = std::filesystem::temp_directory_path() / ("host_crypto_hash_" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }
    std::filesystem::path directory_;
};

TEST_F(HashFileTest, StreamsLargeFilesAndReportsMissingOnes) {
    // Larger than the read chunk, so the result depends on chunks joining up.
    const std::string content(200'000, 'a');
    const auto path = directory_ / "bundle.bin";
    // The temporary stream closes at the end of the statement, so the content is on disk before it
    // is hashed.
    std::ofstream(path, std::ios::binary) << content;
    EXPECT_EQ(Md5FileHex(path), Md5Hex(std::string_view(content)));
    EXPECT_EQ(Sha256FileHex(path), Sha256Hex(std::string_view(content)));

    const auto empty = directory_ / "empty.bin";
    std::ofstream(empty, std::ios::binary).flush();
    EXPECT_EQ(Md5FileHex(empty), "d41d8cd98f00b204e9800998ecf8427e");

    EXPECT_THROW(Md5FileHex(directory_ / "missing.bin"), host::IoError);
}

}  // namespace

}  // namespace resident
