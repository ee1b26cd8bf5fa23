/*
 * Checks that the content parsers reject bad input with InvalidDataError instead of passing it on.
 * ContentPath holds the rules for names, and the manifest, version file and bundle table are each
 * fed a name that breaks them. The bundle tests build a file in memory, read its table back, and
 * then try damaged or contradictory variants.
 */
#include <gtest/gtest.h>

#include "crates/BundleFile.h"
#include "crates/ContentPath.h"
#include "crates/Manifest.h"
#include "crates/VersionFile.h"
#include "host/Errors.h"

namespace resident {

namespace {

TEST(ContentPath, RefusesHostileNames) {
    // The explicit length keeps the zero byte inside the string. Built from the literal alone, it
    // would end at "a" and be an ordinary name.
    const std::string nul("a\0b", 3);
    for (std::string name :
         {std::string(".."), std::string("../x"), std::string("a/../../x"), std::string("/etc/passwd"),
          std::string("a\\b"), std::string("C:x"), nul, std::string(""), std::string("a//b"), std::string("./a")}) {
        EXPECT_FALSE(crates::ContentPath::IsSafe(name)) << name;
        EXPECT_THROW(crates::ContentPath::Check(name, "bundle file"), host::InvalidDataError) << name;
    }
    EXPECT_TRUE(crates::ContentPath::IsSafe("ui_main_3f2a.bundle"));
    // Two dots inside a longer segment are allowed; the refused cases have ".." as a whole
    // segment.
    EXPECT_TRUE(crates::ContentPath::IsSafe("Assets/zPak/UI/a..b.png"));
}

TEST(ContentFormats, ManifestAndVersionFileRefuseHostileNames) {
    EXPECT_THROW(crates::Manifest::Parse(R"({"format":1,"name":"m","version":"1","bundles":[
        {"name":"b","file":"../evil","size":50,"hash":"0123456789abcdef0123456789abcdef","assets":[]}]})"),
                 host::InvalidDataError);
    EXPECT_THROW(crates::VersionFile::Parse(R"({"format":1,"version":"1","timestamp":0,"manifests":[
        {"name":"m","file":"/abs.json","size":5,"hash":"0123456789abcdef0123456789abcdef"}]})"),
                 host::InvalidDataError);
    EXPECT_THROW(crates::VersionFile::Parse("not json"), host::InvalidDataError);
}

TEST(BundleFile, RoundTripsAndRejectsCorruptTables) {
    std::vector<crates::BundleAsset> assets{{"Assets/a.txt", "text", {'h', 'i'}}, {"Assets/b.bytes", "raw", {1, 2, 3}}};
    const auto file = crates::BundleFile::Build(assets);
    const auto table = crates::BundleFile::ReadTable(file);
    ASSERT_EQ(table.entries.size(), 2u);
    EXPECT_EQ(table.entries[1].path, "Assets/b.bytes");
    // Entry offsets count from dataStart, not from the start of the file. The second asset holds
    // 1, 2, 3, so its first byte is 1.
    EXPECT_EQ(file[table.dataStart + table.entries[1].offset], 1);
    EXPECT_EQ(file[0], 32);

    auto shortened = file;
    shortened.pop_back();
    EXPECT_THROW(crates::BundleFile::ReadTable(shortened), host::InvalidDataError);  // recorded length differs

    // Build accepts the unsafe path, and likewise the duplicate below, so these checks belong to
    // ReadTable.
    auto hostile = crates::BundleFile::Build({{"../outside", "raw", {1}}});
    EXPECT_THROW(crates::BundleFile::ReadTable(hostile), host::InvalidDataError);
    auto twice = crates::BundleFile::Build({{"Assets/a", "raw", {1}}, {"Assets/a", "raw", {2}}});
    EXPECT_THROW(crates::BundleFile::ReadTable(twice), host::InvalidDataError);
}

}  // namespace

}  // namespace resident
