/*
 * Loads a real module through the signature policy and checks what the process shows afterwards:
 * the registered type, the loaded count and the memory file in its own memory map. Each refused
 * image must leave all three untouched, and the error text tells which check stopped it. Further
 * tests take the layers below separately: the sealed memory file, which must resist every kind of
 * change, and the signed record, which states the size and digest of each part. Keys are generated
 * for each test, so no signature here depends on a stored key.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "host/Errors.h"
#include "host/app/Application.h"
#include "host/codeload/CodeLoader.h"
#include "host/codeload/MainLogicRecord.h"
#include "host/codeload/SealedImage.h"
#include "host/crypto/Hasher.h"
#include "host/object/TypeRegistry.h"
#include "support/EngineFixture.h"

namespace resident::host::codeload {

namespace {

crypto::ByteVector ReadModule() {
    // A module that cannot be opened gives an empty vector rather than an error, so the first test
    // asserts that the image is not empty.
    std::ifstream in(RESIDENT_PROBE_MODULE, std::ios::binary);
    return crypto::ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ImageMapped() {
    std::ifstream in("/proc/self/maps");
    const std::string maps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Linux lists a mapped memory file in the maps as "memfd:" followed by the name it was created
    // with, so the name alone finds it.
    return maps.find(std::string("memfd:") + SealedImage::kName) != std::string::npos;
}

class CodeLoaderTest : public test::EngineFixture {
protected:
    crypto::ByteVector image = ReadModule();
    crypto::Ed25519KeyPair key = crypto::Ed25519GenerateKeyPair();

    CodeLoadPolicy Policy(bool allowUnsigned = false) {
        CodeLoadPolicy policy;
        policy.publicKey = key.publicKey;
        policy.allowUnsigned = allowUnsigned;
        return policy;
    }
    crypto::Ed25519Signature Sign(crypto::ByteSpan bytes) { return crypto::Ed25519Sign(bytes, key.privateKey); }

    // Returns the refusal's text, or an empty string if the image loaded. Callers search for a
    // non-empty message, so an unexpected load fails their check too. Other exception types pass
    // through and fail the test.
    std::string Refusal(const std::optional<crypto::Ed25519Signature>& signature, const CodeLoadPolicy& policy,
                        const crypto::ByteVector* other = nullptr) {
        try {
            CodeLoader::LoadImage(other ? *other : image, signature, policy);
        } catch (const InvalidDataError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(CodeLoaderTest, SignedImageOpensFromTheSealedFileAndRegistersItsTypesUntilTheEngineEnds) {
    ASSERT_FALSE(image.empty());
    // Without this check, a type left registered by earlier code in the same process would make
    // the lookup after the load pass for the wrong reason.
    ASSERT_EQ(TypeRegistry::Find("CodeLoadProbe"), nullptr);
    CodeLoader::LoadImage(image, Sign(image), Policy());
    EXPECT_EQ(CodeLoader::LoadedCount(), 1);
    EXPECT_TRUE(ImageMapped()) << "the dynamic loader maps the memory file itself";
    EXPECT_NE(TypeRegistry::Find("CodeLoadProbe"), nullptr);
    ShutDown();
    EXPECT_EQ(TypeRegistry::Find("CodeLoadProbe"), nullptr) << "the module's exit function ran";
    EXPECT_FALSE(ImageMapped());
}

TEST_F(CodeLoaderTest, RefusedImagesLeaveNothingMapped) {
    crypto::ByteVector tampered = image;
    // One flipped bit keeps the size the same, so only the signature check can notice it.
    tampered[tampered.size() / 2] ^= 1;
    const auto otherKey = crypto::Ed25519GenerateKeyPair();
    CodeLoadPolicy noKey;
    // Unsigned code is allowed but no key is set. A signed image is still refused under this
    // policy: a signature that cannot be checked is not treated as a missing one.
    noKey.allowUnsigned = true;
    struct Case {
        const char* name;
        std::optional<crypto::Ed25519Signature> signature;
        CodeLoadPolicy policy;
        const crypto::ByteVector* image;
        const char* message;
    };
    const Case cases[] = {
        {"tampered", Sign(image), Policy(), &tampered, "the signature does not match the application's key"},
        {"other key", crypto::Ed25519Sign(image, otherKey.privateKey), Policy(), nullptr,
         "the signature does not match the application's key"},
        {"unsigned", std::nullopt, Policy(), nullptr, "not signed and the application folder allows only signed code"},
        {"signed, no key", Sign(image), noKey, nullptr, "the application folder has no key"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(Refusal(c.signature, c.policy, c.image).find(c.message), std::string::npos) << c.name;
        EXPECT_FALSE(ImageMapped()) << c.name;
    }
    EXPECT_EQ(CodeLoader::LoadedCount(), 0);
    EXPECT_EQ(TypeRegistry::Find("CodeLoadProbe"), nullptr);
}

TEST_F(CodeLoaderTest, UnsignedImagesLoadOnlyWhereDevelopmentBuildsAreAllowed) {
    CodeLoader::LoadImage(image, std::nullopt, Policy(true));
    EXPECT_EQ(CodeLoader::LoadedCount(), 1);
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "loading an unsigned main-logic image"));
}

TEST_F(CodeLoaderTest, SignedBytesThatAreNoModuleAreRefusedByTheLoader) {
    const crypto::ByteVector notAModule = crypto::ToByteVector("not an ELF object at all");
    // The signature is valid for these bytes, so the refusal has to come from the dynamic loader
    // and not from the policy.
    const std::string refusal = Refusal(Sign(notAModule), Policy(), &notAModule);
    EXPECT_NE(refusal.find("does not load"), std::string::npos) << refusal;
    EXPECT_EQ(CodeLoader::LoadedCount(), 0);
}

TEST(SealedImageTest, TheSealedFileCannotBeChangedAnyMore) {
    const crypto::ByteVector bytes = crypto::ToByteVector("sealed content");
    SealedImage sealed(bytes);
    // The file opens for writing, so the failures below come from the seals and not from a
    // read-only descriptor.
    const int fd = open(sealed.path().c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_GET_SEALS), F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL);
    EXPECT_LT(pwrite(fd, "X", 1, 0), 0) << "no write";
    EXPECT_NE(ftruncate(fd, 1), 0) << "no shrinking";
    // The content is 14 bytes long, so 1 shrinks the file and 100 grows it; each needs its own
    // seal.
    EXPECT_NE(ftruncate(fd, 100), 0) << "no growing";
    // Adding an empty set of seals would change nothing, yet it fails once F_SEAL_SEAL is set.
    EXPECT_NE(fcntl(fd, F_ADD_SEALS, 0), 0) << "the seals are sealed";
    close(fd);
    const auto key = crypto::Ed25519GenerateKeyPair();
    // After all the attempts the file still verifies against a signature made over the original
    // bytes.
    EXPECT_TRUE(sealed.Verify(crypto::Ed25519Sign(bytes, key.privateKey), key.publicKey));
}

class MainLogicRecordTest : public ::testing::Test {
protected:
    crypto::Ed25519KeyPair key = crypto::Ed25519GenerateKeyPair();
    MainLogicRecord record = [] {
        MainLogicRecord r;
        r.imageSize = 1000;
        r.imageSha256 = crypto::Sha256Hex(std::string_view("image"));
        // The parts add up to 5 bytes while imageSize says 1000, and the record still verifies:
        // Verify does not compare the two.
        r.parts = {{3, crypto::Sha256Hex(std::string_view("abc"))}, {2, crypto::Sha256Hex(std::string_view("de"))}};
        return r;
    }();

    std::string Error(std::string_view file) {
        std::string error;
        EXPECT_FALSE(MainLogicRecord::Verify(crypto::AsBytes(file), key.publicKey, error));
        return error;
    }
};

TEST_F(MainLogicRecordTest, RoundTripsAndHoldsPartsToTheirSizeAndDigest) {
    std::string error;
    const std::string file = record.Encode(key.privateKey);
    const auto read = MainLogicRecord::Verify(crypto::AsBytes(file), key.publicKey, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->imageSize, 1000u);
    EXPECT_EQ(read->parts.size(), 2u);
    EXPECT_EQ(read->CheckPart(0, crypto::AsBytes("abc")), "");
    // "abd" has the right length, so the size check passes and the digest has to catch it. The
    // next check has the wrong length and is reported by size.
    EXPECT_NE(read->CheckPart(0, crypto::AsBytes("abd")).find("digest"), std::string::npos);
    EXPECT_NE(read->CheckPart(1, crypto::AsBytes("d")).find("1 bytes, the signed record says 2"), std::string::npos);
    EXPECT_NE(read->CheckPart(2, crypto::AsBytes("x")).find("not in the signed record"), std::string::npos);
}

TEST_F(MainLogicRecordTest, RefusesWhatItsKeyDidNotSignOrWhatIsMalformed) {
    const std::string file = record.Encode(key.privateKey);
    std::string edited = file;
    edited.replace(edited.find("1000"), 4, "9999");
    MainLogicRecord huge = record;
    // This record and the one-part record are signed with the right key, so their errors show that
    // the values are checked even when the signature holds.
    huge.imageSize = MainLogicRecord::kMaxImageSize + 1;
    MainLogicRecord onePart = record;
    onePart.parts.resize(1);
    const auto other = crypto::Ed25519GenerateKeyPair();
    EXPECT_NE(Error(edited).find("signature does not match"), std::string::npos);
    EXPECT_NE(Error(record.Encode(other.privateKey)).find("signature does not match"), std::string::npos);
    // Cutting the file after its first line break removes the signature, which Encode writes as
    // the first line.
    EXPECT_NE(Error(file.substr(file.find('\n') + 1)).find("no signature line"), std::string::npos);
    // This text has no signature line either, but the error names the size: the limit is tested
    // before the content is parsed.
    EXPECT_NE(Error(std::string(MainLogicRecord::kMaxFileSize + 1, 'x')).find("larger than"), std::string::npos);
    EXPECT_NE(Error(huge.Encode(key.privateKey)).find("imageSize: out of range"), std::string::npos);
    EXPECT_NE(Error(onePart.Encode(key.privateKey)).find("expected 2 or 3 parts"), std::string::npos);
}

}  // namespace

}  // namespace resident::host::codeload
