/*
 * The tests build the binary asset list byte by byte, decode it and compare the entries, so the
 * layout is checked independently of the encoder. A list is a count followed by entries, and each
 * entry is a member count followed by up to three strings and a flag byte. Malformed bytes must
 * throw, while a count of -1 means no list at all. Further tests encode and decode each string
 * form and check the keys of the index built from entries.
 */
#include <gtest/gtest.h>

#include "host/Errors.h"
#include "resources/AssetInfoList.h"

namespace resident {

namespace {

using Bytes = host::crypto::ByteVector;

void Int32(Bytes& b, std::int32_t v) {
    // Bytes go out lowest first. The cast to unsigned keeps the shift free of sign bits; -1
    // becomes four bytes of 0xFF.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

void Utf16(Bytes& b, std::u16string_view s) {
    // The length counts UTF-16 units, not bytes: two characters of one unit each give the header 2
    // and then four bytes.
    Int32(b, static_cast<std::int32_t>(s.size()));
    for (char16_t c : s) {
        b.push_back(static_cast<std::uint8_t>(c & 0xFF));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
}

void Utf8(Bytes& b, std::string_view s, std::int32_t utf16Length) {
    // A complemented byte count marks UTF-8: four bytes give ~4 = -5. An empty text cannot be
    // written this way, since ~0 = -1 reads as null.
    Int32(b, ~static_cast<std::int32_t>(s.size()));
    Int32(b, utf16Length);
    b.insert(b.end(), s.begin(), s.end());
}

TEST(AssetInfoList, ReadsEveryStringForm) {
    Bytes b;
    Int32(b, 1);
    b.push_back(4);
    Utf16(b, u"图标");              // UTF-16
    Utf8(b, ".png", 4);             // UTF-8 with recorded length
    Utf8(b, "Assets/zPak/UI", -1);  // UTF-8, length not recorded
    b.push_back(1);
    auto list = AssetInfoList::Decode(b);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].Name, "图标");
    EXPECT_EQ((*list)[0].Ex, ".png");
    EXPECT_EQ((*list)[0].Dir, "Assets/zPak/UI");
    EXPECT_TRUE((*list)[0].UIAtlas);

    Bytes nulls;
    Int32(nulls, 1);
    // Three members leave out the flag byte, so UIAtlas must keep its default of false.
    nulls.push_back(3);
    Int32(nulls, -1);  // null
    Int32(nulls, 0);   // empty
    Int32(nulls, -1);
    list = AssetInfoList::Decode(nulls);
    ASSERT_TRUE(list);
    EXPECT_FALSE((*list)[0].Name.has_value());
    EXPECT_EQ((*list)[0].Ex, "");
    EXPECT_FALSE((*list)[0].UIAtlas);
}

TEST(AssetInfoList, MemberCountsKeepDefaultsAndRejectTheRest) {
    for (int count = 0; count <= 4; ++count) {
        Bytes b;
        Int32(b, 1);
        b.push_back(static_cast<std::uint8_t>(count));
        const char* values[] = {"n", ".e", "d"};
        // The fourth member is a single byte rather than a string, so at most three strings are
        // written.
        for (int m = 0; m < std::min(count, 3); ++m) Utf8(b, values[m], 1);
        if (count == 4) b.push_back(1);
        auto list = AssetInfoList::Decode(b);
        ASSERT_TRUE(list) << count;
        const AssetInfo& info = (*list)[0];
        EXPECT_EQ(info.Name.has_value(), count > 0) << count;
        EXPECT_EQ(info.Ex.has_value(), count > 1) << count;
        EXPECT_EQ(info.Dir.has_value(), count > 2) << count;
        EXPECT_EQ(info.UIAtlas, count == 4) << count;
    }
    // Four members is the limit. 255 must be refused too, not read as an entry with defaults.
    for (int bad : {5, 17, 254, 255}) {
        Bytes b;
        Int32(b, 1);
        b.push_back(static_cast<std::uint8_t>(bad));
        EXPECT_THROW(AssetInfoList::Decode(b), host::InvalidDataError) << bad;
    }
}

TEST(AssetInfoList, RejectsMalformedData) {
    Bytes noList;
    Int32(noList, -1);
    // A null list is a valid answer, so it gives an empty optional instead of an exception.
    EXPECT_FALSE(AssetInfoList::Decode(noList).has_value());
    const std::vector<Bytes> bad = {
        {},                                                      // no count
        {2, 0, 0, 0, 0},                                         // second entry missing
        {1, 0, 0, 0, 1, 5, 0, 0, 0, 'a'},                        // UTF-16 text cut short
        {1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},  // bool 2
        {0xFE, 0xFF, 0xFF, 0xFF},                                // count -2
    };
    for (std::size_t i = 0; i < bad.size(); ++i)
        EXPECT_THROW(AssetInfoList::Decode(bad[i]), host::InvalidDataError) << i;
}

TEST(AssetInfoList, EncodeRoundTripsInEveryForm) {
    // The empty extension must come back as an empty string, not as null, in each of the three
    // forms.
    std::vector<AssetInfo> entries{{"Login", ".prefab", "Assets/zPak/UI", false}, {"图", std::string(), "Other", true}};
    for (auto form : {AssetInfoList::StringForm::Utf16, AssetInfoList::StringForm::Utf8,
                      AssetInfoList::StringForm::Utf8UnknownLength}) {
        auto decoded = AssetInfoList::Decode(AssetInfoList::Encode(entries, form));
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->size(), 2u);
        EXPECT_EQ((*decoded)[1].Name, "图");
        EXPECT_EQ((*decoded)[1].Ex, "");
        EXPECT_TRUE((*decoded)[1].UIAtlas);
    }
}

TEST(AssetInfoList, IndexHasBareFullAndShortKeysAndRefusesDuplicates) {
    auto index = AssetInfoList::ParseAssetInfo(
        {{"Login", ".prefab", "Assets/zPak/UI/Views", false}, {"Other", ".txt", "Assets/Data", false}});
    EXPECT_TRUE(index.count("Login"));
    EXPECT_TRUE(index.count("Assets/zPak/UI/Views/Login.prefab"));
    EXPECT_TRUE(index.count("UI/Views/Login"));
    EXPECT_FALSE(index.count("login"));
    EXPECT_TRUE(index.count("Assets/Data/Other.txt"));
    // Login has three keys (name, full path, path below the package folder) and Other only two,
    // which makes five.
    EXPECT_EQ(index.size(), 5u);  // no short key outside Assets/zPak/
    // The full and short paths differ here; the bare name "A" alone causes the clash.
    EXPECT_THROW(AssetInfoList::ParseAssetInfo(
                     {{"A", ".png", "Assets/zPak/X", false}, {"A", ".prefab", "Assets/zPak/Y", false}}),
                 host::InvalidDataError);
}

}  // namespace

}  // namespace resident
