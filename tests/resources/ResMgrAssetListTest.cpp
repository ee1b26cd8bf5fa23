#include "host/Errors.h"
#include "resources/ContentFixture.h"

namespace resident {

namespace {

using resources_test::ContentFixture;
using Bytes = host::crypto::ByteVector;

class ResMgrAssetList : public ContentFixture {
protected:
    static Bytes NoList() { return {0xFF, 0xFF, 0xFF, 0xFF}; }
    static Bytes Duplicated() {
        return AssetInfoList::Encode({{"A", ".png", "Assets/zPak/X", false}, {"A", ".png", "Assets/zPak/Y", false}});
    }
};

// A list that says "no list" or holds a fault replaces nothing: the index
// and the atlas keys the manager had stay as they were, whole.
TEST_F(ResMgrAssetList, AListThatDoesNotLoadLeavesTheIndexAlone) {
    const auto index = resMgr_->AssetNameToBundle;
    const auto atlases = resMgr_->AssetNameToBundleUIAtlas;
    EXPECT_FALSE(resMgr_->AdoptAssetList(NoList()));
    EXPECT_THROW(resMgr_->AdoptAssetList(Duplicated()), host::InvalidDataError);
    EXPECT_THROW(resMgr_->AdoptAssetList(Bytes{1, 0, 0, 0, 255}), host::InvalidDataError) << "a null entry";
    EXPECT_EQ(resMgr_->AssetNameToBundle, index);
    EXPECT_EQ(resMgr_->AssetNameToBundleUIAtlas, atlases);
    EXPECT_TRUE(resMgr_->CheckExist("Config"));

    ASSERT_TRUE(resMgr_->AdoptAssetList(AssetInfoList::Encode({{"New", ".txt", "Assets/zPak/N", true}})));
    EXPECT_NE(resMgr_->AssetNameToBundle, index) << "a new index object, so running view loads go stale";
    EXPECT_TRUE(resMgr_->CheckExist("N/New"));
    EXPECT_FALSE(resMgr_->CheckExist("Config"));
    EXPECT_TRUE(resMgr_->AssetNameToBundleUIAtlas->count("New"));
}

// The bundle holding the list stays on a server that is gone.
class ResMgrWithoutList : public ContentFixture {
protected:
    bool InitialiseResMgr() const override { return false; }
    std::set<std::string> Deferred() const override { return {"zpak_main"}; }
};

TEST_F(ResMgrWithoutList, InitialIsFalseWhenTheListDoesNotLoad) {
    crates::CratesSettings::downloadURL = "file://" + (temp_.path() / "gone").string();
    auto initial = Run(resMgr_->Initial());
    ASSERT_TRUE(initial);
    EXPECT_FALSE(*initial);
    EXPECT_FALSE(resMgr_->Initialized);
    EXPECT_TRUE(resMgr_->AssetNameToBundle->empty());
}

}  // namespace

}  // namespace resident
