/*
 * Checks how a component's record list and asset reference travel from template JSON into live
 * objects, through cloning, and for records back out to JSON. The fixture registers one component
 * type and installs an asset lookup that serves a single path while counting loads and releases.
 * Tests build a small tree from a JSON snippet and then inspect the component on its root.
 * Registration and lookup are set through static calls, so the fixture's destructor has to undo
 * both.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "host/object/AssetReference.h"
#include "host/object/Clone.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TemplateInstantiator.h"
#include "host/object/TemplateWriter.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

struct Layer {
    Ref<SceneObject> Obj;
    float Smooth = 7.5f;
    // Pairs each JSON member name with a member pointer. A key that matches neither name, such as
    // "Smoth", makes the read fail.
    static auto RecordFields() {
        return std::make_tuple(RecordField{"Obj", &Layer::Obj}, RecordField{"Smooth", &Layer::Smooth});
    }
};

class Clip final : public Object {
public:
    using Object::Object;
};

class Holder final : public Component {
public:
    std::vector<Layer> layers;
    AssetRef<Clip> clip;
};

class RecordAndAssetFieldTest : public test::EngineFixture {
protected:
    RecordAndAssetFieldTest() {
        TypeRegistry::Register<Holder>("Holder").Field("layers", &Holder::layers).Field("clip", &Holder::clip);
        // The lookup captures this fixture, so it must not stay installed after the fixture dies;
        // Install hands back the previous one for the destructor to restore.
        previous_ = AssetResolver::Install([this](std::string_view path, std::string& problem) -> ResolvedAsset {
            if (path != "Assets/shake.anim") {
                problem = "no asset '" + std::string(path) + "' in the test";
                return {};
            }
            ++loads;
            // A shared_ptr runs its deleter even around a null pointer, so releases goes up when
            // the last copy of the hold is dropped, while shake itself lives on in the fixture.
            auto hold = std::shared_ptr<void>(nullptr, [this](void*) { ++releases; });
            return {&shake, hold};
        });
    }
    ~RecordAndAssetFieldTest() override {
        TypeRegistry::Unregister("Holder");
        AssetResolver::Install(std::move(previous_));
    }

    // The argument is pasted in as the value of "fields", so it must be a complete JSON object.
    // Its refs can name the children "Far" and "Near".
    SceneObject* Build(const std::string& holderFields) {
        auto tpl = ObjectTemplate::Parse(R"({"name": "Root", "children": [{"name": "Far"}, {"name": "Near"}],
            "components": [{"type": "Holder", "fields": )" +
                                             holderFields + "}]}",
                                         "test");
        return Instantiate(*tpl);
    }

    AssetResolver::Lookup previous_;
    Clip shake{"anim_cam_shake"};
    int loads = 0;
    int releases = 0;
};

TEST_F(RecordAndAssetFieldTest, RecordsReadTheirMembersAndKeepDefaultsForTheOthers) {
    SceneObject* root = Build(R"({"layers": [{"Obj": {"ref": "Near"}}, {"Obj": {"ref": "Far"}, "Smooth": 2}]})");
    auto* holder = root->GetComponent<Holder>();
    ASSERT_EQ(holder->layers.size(), 2u);
    EXPECT_EQ(holder->layers[0].Obj->name(), "Near");
    EXPECT_EQ(holder->layers[0].Smooth, 7.5f);
    EXPECT_EQ(holder->layers[1].Smooth, 2);

    // A clone's records point into the clone.
    SceneObject* copy = Clone(*root);
    // Both trees have a child called "Near", so the name proves nothing here; the parent shows
    // which tree the reference points into.
    EXPECT_EQ(copy->GetComponent<Holder>()->layers[0].Obj->transform().parent(), &copy->transform());

    nlohmann::json written = ToTemplateJson(*root)["components"][0]["fields"];
    EXPECT_EQ(written["layers"][1]["Smooth"], 2);
    EXPECT_EQ(written["layers"][1]["Obj"]["ref"], "Far");
}

TEST_F(RecordAndAssetFieldTest, AMisspeltMemberRejectsTheFieldWithAWarning) {
    SceneObject* root = Build(R"({"layers": [{"Obj": {"ref": "Near"}, "Smoth": 2}]})");
    // The valid "Obj" in the same record doesn't survive either: one bad member drops the whole
    // list.
    EXPECT_TRUE(root->GetComponent<Holder>()->layers.empty());
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "unknown member 'Smoth'"));
}

TEST_F(RecordAndAssetFieldTest, AnAssetReferenceKeepsItsAssetLoadedUntilItsHoldersAreGone) {
    SceneObject* root = Build(R"({"clip": {"asset": "Assets/shake.anim"}})");
    EXPECT_EQ(root->GetComponent<Holder>()->clip.get(), &shake);
    EXPECT_EQ(root->GetComponent<Holder>()->clip.path(), "Assets/shake.anim");
    SceneObject* copy = Clone(*root);
    // Cloning shares the existing hold instead of asking the lookup again, so two holders still
    // mean one load.
    EXPECT_EQ(loads, 1);
    Object::DestroyImmediate(root);
    EXPECT_EQ(releases, 0);  // the clone still holds it
    Object::DestroyImmediate(copy);
    EXPECT_EQ(releases, 1);

    Build(R"({"clip": {"asset": "Assets/missing.anim"}})");
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "no asset 'Assets/missing.anim' in the test"));
}

}  // namespace
}  // namespace resident::host
