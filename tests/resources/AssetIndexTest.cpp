#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "host/Errors.h"
#include "resources/AssetIndex.h"
#include "resources/AssetInfoList.h"

namespace resident {

namespace {

using Bytes = host::crypto::ByteVector;

// The index as a map of whole strings: the form the list had before it was
// an arena, and the rules it must keep. Nothing when a key repeats.
// The keys an entry is found by: its name, its full path and, inside the
// package folder, its path below it. None without a name.
std::vector<std::string> KeysOf(const AssetInfo& info) {
    if (!info.Name || info.Name->empty()) return {};
    std::vector<std::string> own{*info.Name, info.FullPath()};
    const std::string dir = info.Dir.value_or("");
    if (dir.starts_with("Assets/zPak/")) own.push_back(dir.substr(12) + "/" + *info.Name);
    return own;
}

std::optional<std::map<std::string, AssetInfo>> Model(const std::vector<AssetInfo>& entries) {
    std::map<std::string, AssetInfo> keys;
    for (const auto& info : entries)
        for (auto& key : KeysOf(info))
            if (!keys.emplace(key, info).second) return std::nullopt;
    return keys;
}

std::optional<std::string> Pick(std::mt19937& random, const std::vector<std::string>& choices) {
    const auto i = random() % (choices.size() + 1);
    if (i == choices.size()) return std::nullopt;
    return choices[i];
}

// Few distinct values, so keys collide across entries and kinds ("a" as a
// name and "Assets/zPak/a" + "/" as a short path, etc.).
std::vector<AssetInfo> RandomEntries(std::mt19937& random, std::size_t count) {
    static const std::vector<std::string> names{"a", "b", "Login", "图标", "", "x/y"};
    static const std::vector<std::string> exes{".png", ".prefab", ""};
    static const std::vector<std::string> dirs{"Assets/zPak/UI", "Assets/zPak/", "Assets/zPak/UI/Views", "Other", "",
                                               "Assets/zPakX"};
    std::vector<AssetInfo> entries;
    for (std::size_t i = 0; i < count; ++i) {
        AssetInfo info{Pick(random, names), Pick(random, exes), Pick(random, dirs), random() % 3 == 0};
        // Mostly unique names keep most lists valid.
        if (info.Name && random() % 4 != 0) *info.Name += std::to_string(i);
        entries.push_back(std::move(info));
    }
    return entries;
}

void ExpectSameLookups(const AssetIndex& index, const std::map<std::string, AssetInfo>& model) {
    ASSERT_EQ(index.size(), model.size());
    std::size_t uiAtlas = 0;
    for (const auto& [key, info] : model) {
        const auto entry = index.Find(key);
        ASSERT_TRUE(entry) << key;
        const AssetInfo found = entry->Info();
        EXPECT_EQ(found.Name, info.Name) << key;
        EXPECT_EQ(found.Ex, info.Ex) << key;
        EXPECT_EQ(found.Dir, info.Dir) << key;
        EXPECT_EQ(found.UIAtlas, info.UIAtlas) << key;
        EXPECT_EQ(entry->FullPath(), info.FullPath()) << key;
        EXPECT_EQ(index.OnlyUIAtlas().count(key), info.UIAtlas ? 1u : 0u) << key;
        uiAtlas += info.UIAtlas;
        // Near misses: a prefix, a longer key, another case.
        for (const std::string& miss : {key.substr(0, key.size() - 1), key + "x", key + "/"})
            if (!model.count(miss)) {
                EXPECT_FALSE(index.count(miss)) << miss;
            }
    }
    EXPECT_EQ(index.OnlyUIAtlas().size(), uiAtlas);
    std::set<std::string> visited;
    index.ForEach([&](std::string_view key, const AssetIndex::Entry&) { visited.emplace(key); });
    EXPECT_EQ(visited.size(), model.size());
    EXPECT_FALSE(index.count(""));
}

TEST(AssetIndex, RandomListsGiveTheLookupsOfTheSimpleMap) {
    std::mt19937 random(7);
    int valid = 0, refused = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const auto entries = RandomEntries(random, 1 + random() % 40);
        const auto model = Model(entries);
        const auto form = static_cast<AssetInfoList::StringForm>(round % 3);
        if (!model) {
            ++refused;
            EXPECT_THROW(AssetIndex::Read(AssetInfoList::Encode(entries, form)), host::InvalidDataError);
            EXPECT_THROW(AssetIndex::FromEntries(entries), host::InvalidDataError);
            continue;
        }
        ++valid;
        const auto read = AssetIndex::Read(AssetInfoList::Encode(entries, form));
        ASSERT_TRUE(read);
        ExpectSameLookups(*read, *model);
        ExpectSameLookups(AssetIndex::FromEntries(entries), *model);
    }
    EXPECT_GT(valid, 50) << "the generator should mostly make valid lists";
    EXPECT_GT(refused, 20) << "and some with a repeated key";
}

// The keys of `entries` in list order, and the first one that repeats an
// earlier key: the one a refused list names.
std::optional<std::string> FirstRepeatedKey(const std::vector<AssetInfo>& entries) {
    std::set<std::string> seen;
    for (const auto& info : entries)
        for (auto& key : KeysOf(info))
            if (!seen.insert(key).second) return key;
    return std::nullopt;
}

// A list of mostly distinct entries, some without a name, and `repeats` keys
// made to repeat an earlier one (as a name or as a short path). A dense list
// has three keys in every entry, filling its table as far as it goes (75 %),
// so that runs of taken slots are long.
std::vector<AssetInfo> LargeEntries(std::mt19937& random, std::size_t count, int repeats, bool dense = false) {
    static const std::vector<std::string> exes{".png", ".prefab", ""};
    static const std::vector<std::string> dirs{"Assets/zPak/UI", "Assets/zPak/UI/Views", "Other", "Assets/zPakX"};
    std::vector<AssetInfo> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        AssetInfo info{"n" + std::to_string(i), Pick(random, exes), Pick(random, dirs), random() % 3 == 0};
        if (dense) info.Dir = dirs[random() % 2];
        if (!dense && random() % 50 == 0) info.Name = random() % 2 ? std::nullopt : std::optional<std::string>("");
        entries.push_back(std::move(info));
    }
    for (int r = 0; r < repeats; ++r) {
        const std::size_t later = 1 + random() % (count - 1), earlier = random() % later;
        AssetInfo& original = entries[earlier];
        original.Name = "n" + std::to_string(earlier);
        if (random() % 2 == 0) {
            entries[later].Name = original.Name;
        } else {
            original.Dir = "Assets/zPak/UI";
            entries[later].Name = "UI/" + *original.Name;
        }
    }
    return entries;
}

std::string DuplicateMessage(const std::string& key) {
    return "asset list: duplicate key \"" + key + "\"";
}

template <class Build>
std::string FaultOf(Build build) {
    try {
        build();
    } catch (const host::InvalidDataError& e) {
        return e.what();
    }
    return "no fault";
}

// Tables larger than a core's cache are built in another way; lists either
// side of that size (32 768 entries, tables of 2^17 slots) keep the same keys
// and the same refusals, a refused list naming its first repeated key.
TEST(AssetIndex, ListsEitherSideOfTheStagedSizeGiveTheLookupsOfTheSimpleMap) {
    std::mt19937 random(11);
    const struct {
        std::size_t count;
        int repeats;
        bool dense;
    } rounds[] = {{32'768, 0, true},  {32'769, 0, false}, {65'536, 0, true},
                  {32'768, 2, false}, {32'769, 1, false}, {65'536, 3, true}};
    for (std::size_t round = 0; round < std::size(rounds); ++round) {
        const auto [count, repeats, dense] = rounds[round];
        SCOPED_TRACE(testing::Message() << count << " entries, " << repeats << " repeats" << (dense ? ", dense" : ""));
        const auto entries = LargeEntries(random, count, repeats, dense);
        const auto form = static_cast<AssetInfoList::StringForm>(round % 3);
        const auto bytes = AssetInfoList::Encode(entries, form);
        if (const auto repeated = FirstRepeatedKey(entries)) {
            EXPECT_EQ(FaultOf([&] { AssetIndex::Read(bytes); }), DuplicateMessage(*repeated));
            EXPECT_EQ(FaultOf([&] { AssetIndex::FromEntries(entries); }), DuplicateMessage(*repeated));
            continue;
        }
        const auto model = Model(entries);
        ASSERT_TRUE(model);
        const auto read = AssetIndex::Read(bytes);
        ASSERT_TRUE(read);
        ExpectSameLookups(*read, *model);
        ExpectSameLookups(AssetIndex::FromEntries(entries), *model);
    }
}

// A list with several faults reports the first in list order: the first
// repeated key, or a fault of the bytes met before it.
TEST(AssetIndex, AListReportsItsFirstFault) {
    std::mt19937 random(5);
    for (const std::size_t count : {1'000, 32'769}) {
        SCOPED_TRACE(count);
        auto entries = LargeEntries(random, count, 0);
        entries[3].Name = entries[10].Name = "first";
        entries[20].Name = entries[count - 100].Name = "second";
        const auto bytes = AssetInfoList::Encode(entries);
        auto cut = bytes;
        cut.resize(cut.size() - 1);
        auto badStart = bytes;
        // The first name's header now claims 2^31 - 1 bytes.
        badStart[5] = badStart[6] = badStart[7] = 0;
        badStart[8] = 0x80;
        entries[10].Name = "n10";
        entries[count - 100].Name = "n";
        auto cutWithoutRepeats = AssetInfoList::Encode(entries);
        cutWithoutRepeats.resize(cutWithoutRepeats.size() - 1);
        const std::pair<const char*, const host::crypto::ByteVector&> cases[] = {
            {"two repeats", bytes},
            {"repeats, then cut short", cut},
            {"a bad header, then repeats", badStart},
            {"cut short", cutWithoutRepeats}};
        const char* expected[] = {"first", "first", nullptr, nullptr};
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(FaultOf([&] { AssetIndex::Read(cases[i].second); }),
                      expected[i] ? DuplicateMessage(expected[i]) : "asset list: unexpected end of data")
                << cases[i].first;
    }
}

// A list larger than the table's first guess must still find every key.
TEST(AssetIndex, ManyEntriesStayFindable) {
    std::vector<AssetInfo> entries;
    for (int i = 0; i < 20'000; ++i)
        entries.push_back({"n" + std::to_string(i), ".png", "Assets/zPak/D" + std::to_string(i % 13), i % 5 == 0});
    const auto index = AssetIndex::Read(AssetInfoList::Encode(entries));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->size(), 60'000u);
    for (int i = 0; i < 20'000; i += 997) {
        const std::string n = "n" + std::to_string(i);
        EXPECT_EQ(index->Find("D" + std::to_string(i % 13) + "/" + n)->name, n);
    }
}

void Int32(Bytes& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

void Utf8(Bytes& b, std::string_view s) {
    Int32(b, ~static_cast<std::int32_t>(s.size()));
    Int32(b, -1);
    b.insert(b.end(), s.begin(), s.end());
}

TEST(AssetIndex, NoListIsNotAnEmptyList) {
    Bytes noList;
    Int32(noList, -1);
    EXPECT_FALSE(AssetIndex::Read(noList).has_value());
    Bytes empty;
    Int32(empty, 0);
    ASSERT_TRUE(AssetIndex::Read(empty).has_value());
    EXPECT_TRUE(AssetIndex::Read(empty)->empty());
}

// An entry with no members (or no name) gives nothing to look up: it must
// not answer for "" or for the bare separator of its full path.
TEST(AssetIndex, AnEntryWithoutANameIndexesNothing) {
    Bytes b;
    Int32(b, 3);
    b.push_back(0);  // no members at all
    b.push_back(3);  // an empty name with an empty extension and a directory
    Int32(b, 0);
    Int32(b, 0);
    Utf8(b, "Assets/zPak/UI");
    b.push_back(4);
    Utf8(b, "A");
    Utf8(b, ".png");
    Utf8(b, "Assets/zPak/UI");
    b.push_back(0);
    const auto index = AssetIndex::Read(b);
    ASSERT_TRUE(index);
    EXPECT_EQ(index->size(), 3u);
    for (const char* key : {"", "/", "Assets/zPak/UI/", "UI/"}) EXPECT_FALSE(index->count(key)) << key;
    EXPECT_TRUE(index->count("UI/A"));
}

// Every fault of the list is an invalid-data error, not a partial index.
TEST(AssetIndex, FaultsOfTheListAreInvalidData) {
    auto entry = [](Bytes& b, std::string_view name, std::string_view dir) {
        b.push_back(4);
        Utf8(b, name);
        Utf8(b, ".png");
        Utf8(b, dir);
        b.push_back(0);
    };
    Bytes duplicateName, shortEqualsName, nullEntry, badCount, badUtf8;
    Int32(duplicateName, 2);
    entry(duplicateName, "A", "Assets/zPak/X");
    entry(duplicateName, "A", "Assets/zPak/Y");
    // "Assets/zPak/B" + "/" + "C" is the short key "B/C"; so is an entry named "B/C".
    Int32(shortEqualsName, 2);
    entry(shortEqualsName, "C", "Assets/zPak/B");
    entry(shortEqualsName, "B/C", "Other");
    Int32(nullEntry, 2);
    entry(nullEntry, "A", "D");
    nullEntry.push_back(255);
    Int32(badCount, 1);
    badCount.push_back(9);
    Int32(badUtf8, 1);
    entry(badUtf8, "\xC3(", "D");
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"duplicate name", duplicateName},
        {"short path equal to a name", shortEqualsName},
        {"null entry", nullEntry},
        {"member count 9", badCount},
        {"not UTF-8", badUtf8},
        {"empty", {}},
        {"count -2", {0xFE, 0xFF, 0xFF, 0xFF}},
        {"cut short", {2, 0, 0, 0, 0}},
        {"UTF-16 cut short", {1, 0, 0, 0, 1, 5, 0, 0, 0, 'a'}},
        {"bool 2", {1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
    };
    for (const auto& [name, bytes] : cases) EXPECT_THROW(AssetIndex::Read(bytes), host::InvalidDataError) << name;
}

}  // namespace

}  // namespace resident
