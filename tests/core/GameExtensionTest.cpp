/*
 * Tests the GameExtension helpers for activation, transforms, rectangles, image sizes, strings,
 * random picks, maps and component lookup, along with the GameStorage and GameHost wrappers. Tests
 * that need objects build a small tree of their own, and the delayed activation test moves time on
 * with Step. Many expectations fix the answer to awkward input: null objects, plain transforms,
 * empty lists and unknown type names give a fallback or no effect, while some malformed numbers
 * throw FormatError. The type registry is shared by the process, so the test that adds a name to
 * it removes the name again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/GameExtension.h"
#include "core/GameHost.h"
#include "core/GameStorage.h"
#include "host/app/Application.h"
#include "host/graphics/Sprite.h"
#include "host/object/TypeRegistry.h"
#include "host/prefs/Preferences.h"
#include "host/scene/SceneObject.h"
#include "host/text/FormatError.h"
#include "host/tween/Tween.h"
#include "host/ui/UIImage.h"
#include "support/EngineFixture.h"

namespace resident {

namespace {

class GameExtensionTest : public host::test::EngineFixture {};

// An empty component type used only here, so a lookup can find only the instance that the test
// added.
struct Marker : host::Component {};

TEST_F(GameExtensionTest, SetActiveWhenNeededActsOnTheOwnFlagOnly) {
    auto* parent = host::SceneObject::Create("parent");
    auto* child = host::SceneObject::Create("child", &parent->transform());
    EXPECT_FALSE(GameExtension::SetActiveWhenNeeded(child, true)) << "already active";
    EXPECT_FALSE(GameExtension::SetActiveWhenNeeded(nullptr, true));

    parent->SetActive(false);
    child->SetActive(false);
    // The result tells whether the object's own flag changed. It becomes true here although the
    // inactive parent still keeps the child inactive in the hierarchy.
    EXPECT_TRUE(GameExtension::SetActiveWhenNeeded(child, true));
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    // The cast selects the component overload, which a bare nullptr could not do.
    GameExtension::SetVisible(static_cast<host::Component*>(nullptr), true);  // ignored
    GameExtension::SetVisible(child, false);
    EXPECT_FALSE(child->activeSelf());
}

TEST_F(GameExtensionTest, DelayedActivationWaitsAndDiesWithItsObject) {
    host::Tween::Init(16);
    auto* go = host::SceneObject::Create("go");
    EXPECT_FALSE(GameExtension::SetActiveWhenNeeded(go, true, 1.0f)) << "nothing scheduled";
    // True means that the change was scheduled; the object itself stays active until the delay has
    // passed.
    EXPECT_TRUE(GameExtension::SetActiveWhenNeeded(go, false, 1.0f));
    EXPECT_TRUE(go->activeSelf());
    // Five frames of 0.1 s reach 0.5 s of the 1 s delay; the seven below bring it to 1.2 s, past
    // the due time.
    Step(5, 0.1);
    EXPECT_TRUE(go->activeSelf());
    Step(7, 0.1);
    EXPECT_FALSE(go->activeSelf());

    auto* doomed = host::SceneObject::Create("doomed");
    GameExtension::SetActiveWhenNeeded(doomed, false, 0.5f);
    host::Object::Destroy(doomed);
    Step(10, 0.1);  // the delayed call must not touch it
}

TEST_F(GameExtensionTest, ParentingAndPositions) {
    auto* parent = host::SceneObject::Create("parent");
    auto* child = host::SceneObject::Create("child");
    GameExtension::SetPos(parent, 10, 0, 0);
    GameExtension::SetPos(child, 1.0f);
    // With true as the last argument the world position is kept: the child stays at (1, 1, 1), and
    // under a parent at (10, 0, 0) its local x becomes 1 - 10 = -9.
    GameExtension::SetParentEx(child, parent, true);
    EXPECT_EQ(child->transform().parent(), &parent->transform());
    EXPECT_EQ(GameExtension::GetPos(child), (host::Vec3{1, 1, 1}));
    EXPECT_EQ(GameExtension::GetLocalPos(child), (host::Vec3{-9, 1, 1}));

    GameExtension::SetParentEx(child, static_cast<host::SceneObject*>(nullptr), true);
    EXPECT_EQ(child->transform().parent(), &parent->transform()) << "a missing parent changes nothing";

    // One offset is local and the other is in world space. The parent is neither rotated nor
    // scaled yet, so they simply add up: x goes from -9 to -8 and y from 1 to 3.
    GameExtension::SetLocalPosOffset(child, 1, 0, 0);
    GameExtension::SetPosOffset(child, host::Vec3{0, 2, 0});
    EXPECT_EQ(GameExtension::GetLocalPos(child), (host::Vec3{-8, 3, 1}));

    // The parent's factor of 2 multiplies the child's local (1, 2, 3) into a world scale of (2, 4,
    // 6), while the local scale reads back unchanged.
    GameExtension::SetScale(parent, 2.0f);
    GameExtension::SetScale(child, 1, 2, 3);
    EXPECT_EQ(GameExtension::GetLocalScale(child), (host::Vec3{1, 2, 3}));
    EXPECT_EQ(GameExtension::GetScale(child), (host::Vec3{2, 4, 6}));
}

TEST_F(GameExtensionTest, RectangleHelpersAndTheirFallbacks) {
    auto* plain = host::SceneObject::Create("plain");
    GameExtension::SetLocalPos(plain, 3, 4, 5);
    // Without a rectangle transform the size falls back to 0.01 by 0.01, and the anchored position
    // is taken from the local x and y.
    EXPECT_EQ(GameExtension::GetRectSize(plain), (host::Vec2{0.01f, 0.01f}));
    EXPECT_EQ(GameExtension::GetRectAnchoredPos(plain), (host::Vec2{3, 4}));
    GameExtension::SetRectSize(plain, 5.0f);  // ignored
    EXPECT_EQ(GameExtension::RectLocalCenterToPos(plain), (host::Vec3{3, 4, 5}));

    auto* canvas = host::SceneObject::CreateUI("canvas");
    auto* ui = host::SceneObject::CreateUI("ui", &canvas->transform());
    GameExtension::SetRectSize(ui, 200, 100);
    // The pivot is the top left corner, so the centre lies half a width to the right and half a
    // height down: 10 + 100 = 110 and 20 - 50 = -30.
    ui->rectTransform()->setPivot({0, 1});
    GameExtension::SetLocalPos(ui, 10, 20, 0);
    EXPECT_EQ(GameExtension::GetRectSize(ui), (host::Vec2{200, 100}));
    host::Vec3 centre = GameExtension::RectLocalCenterToPos(ui);
    EXPECT_NEAR(centre.x, 110, 1e-4);
    EXPECT_NEAR(centre.y, -30, 1e-4);
    EXPECT_NEAR(centre.z, 0, 1e-4);

    GameExtension::SetRectAnchoredPos(ui, host::Vec2{7, 8});
    EXPECT_EQ(GameExtension::GetRectAnchoredPos(ui), (host::Vec2{7, 8}));
}

TEST_F(GameExtensionTest, ImageSizingPreservesTheAspect) {
    auto* canvas = host::SceneObject::CreateUI("canvas");
    GameExtension::SetRectSize(canvas, 400, 300);
    auto* go = host::SceneObject::CreateUI("icon", &canvas->transform());
    auto* image = go->AddComponent<host::UIImage>();

    // Stretched across the parent's width: the size delta is what is left over.
    go->rectTransform()->setAnchorMin({0, 0.5f});
    // The anchors span the parent's 400 units in x and coincide in y. A width of 50 therefore
    // needs a size delta of 50 - 400 = -350, while the height delta is simply 50.
    go->rectTransform()->setAnchorMax({1, 0.5f});
    GameExtension::FormatSize(image, 50);
    EXPECT_TRUE(image->preserveAspect);
    EXPECT_EQ(GameExtension::GetRectSize(go), (host::Vec2{50, 50}));
    EXPECT_EQ(go->rectTransform()->sizeDelta(), (host::Vec2{-350, 50}));

    struct Case {
        float width, height;
        host::Vec2 size;
    };
    // The longer side decides, be it width or height: 100 stays below 128 and gives 64, while 150
    // and exactly 128 give 128. The result is square and is compared with the size delta, not with
    // the rectangle's size as for FormatSize.
    for (auto [width, height, size] : {Case{100, 90, {64, 64}}, Case{150, 90, {128, 128}}, Case{90, 128, {128, 128}}}) {
        host::Sprite sprite("s", nullptr, {0, 0, width, height});
        image->setSprite(&sprite);
        // Cleared in each round so that the check below proves that the call itself sets the flag.
        image->preserveAspect = false;
        GameExtension::FormatScaleToSize(image, 128, 64);
        EXPECT_TRUE(image->preserveAspect);
        EXPECT_EQ(go->rectTransform()->sizeDelta(), size) << width << " x " << height;
        // The sprite is local to this round, so the image has to let go of it before it is
        // destroyed.
        image->setSprite(nullptr);
    }
    GameExtension::FormatScaleToSize(image, 128, 64);
    EXPECT_EQ(go->rectTransform()->sizeDelta(), (host::Vec2{128, 128})) << "no sprite keeps the larger size";

    image->preserveAspect = false;
    GameExtension::SetSize(image, 30, 40);
    EXPECT_TRUE(image->preserveAspect);
    EXPECT_EQ(go->rectTransform()->sizeDelta(), (host::Vec2{30, 40}));
}

TEST_F(GameExtensionTest, StringHelpers) {
    // Empty pieces are dropped, and an empty separator gives an empty list instead of the whole
    // text.
    EXPECT_EQ(GameExtension::SplitWith("1,,2,", ","), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(GameExtension::SplitWith("1,2", "").empty());
    EXPECT_EQ(GameExtension::ToListInt("3|-4", "|"), (std::vector<std::int32_t>{3, -4}));
    // One bad piece fails the whole conversion; no partial list is returned.
    EXPECT_THROW(GameExtension::ToListInt("3|x", "|"), host::FormatError);

    // Leading zeros and a minus sign are accepted, but a plus sign, a space, a lone minus and
    // empty text are not.
    for (const char* yes : {"-12", "0", "007"}) EXPECT_TRUE(GameExtension::StrIsInt(yes)) << yes;
    for (const char* no : {"12a", "+5", "", "-", " 1"}) EXPECT_FALSE(GameExtension::StrIsInt(no)) << no;
    // Text that is not an integer gives 0, so a caller cannot tell it from "0". A well-formed
    // number that is too large throws instead, as the last check shows.
    EXPECT_EQ(GameExtension::ChangeToInt("abc"), 0);
    EXPECT_EQ(GameExtension::ChangeToInt("-12"), -12);
    EXPECT_THROW(GameExtension::ChangeToInt("99999999999"), host::FormatError);
}

TEST_F(GameExtensionTest, RandomPicks) {
    const std::vector<int> three{1, 2, 3};
    // An empty list yields a value-initialised element, which is 0 for int.
    EXPECT_EQ(GameExtension::Random(std::vector<int>{}), 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(std::find(three.begin(), three.end(), GameExtension::Random(three)), three.end());

    EXPECT_EQ(GameExtension::RandomCount(three, 5, false), three) << "short list comes back whole, in order";
    for (int i = 0; i < 20; ++i) {
        // Asking for exactly as many elements as there are must return each one once. Sorting
        // makes the check independent of the random order.
        auto picks = GameExtension::RandomCount(three, 3, false);
        std::sort(picks.begin(), picks.end());
        EXPECT_EQ(picks, three) << "a permutation";
    }
    EXPECT_EQ(GameExtension::RandomCount(three, 3, true).size(), 3u);
    EXPECT_TRUE(GameExtension::RandomCount(std::vector<int>{}, 2, false).empty());
}

TEST_F(GameExtensionTest, TolerantDictionaryInserts) {
    std::map<std::string, int> map{{"a", 1}};
    // TryAddValue leaves an existing entry as it is, whereas TryAddOrUpdateValue overwrites it and
    // returns true for an update as well as for an insert.
    EXPECT_FALSE(GameExtension::TryAddValue(map, "a", 2));
    EXPECT_EQ(map["a"], 1);
    EXPECT_TRUE(GameExtension::TryAddOrUpdateValue(map, "a", 3));
    EXPECT_EQ(map["a"], 3);
    EXPECT_TRUE(GameExtension::TryAddOrUpdateValue(map, "b", 4));
    EXPECT_EQ(map.size(), 2u);
}

TEST_F(GameExtensionTest, ComponentLookup) {
    auto* root = host::SceneObject::Create("root");
    auto* mid = host::SceneObject::Create("mid", &root->transform());
    auto* leaf = host::SceneObject::Create("leaf", &mid->transform());
    EXPECT_EQ(GameExtension::SearchUp<Marker>(leaf), nullptr);
    auto* marker = GameExtension::GetOrAddComponent<Marker>(root);
    // The second call must return the component that the first one added.
    EXPECT_EQ(GameExtension::GetOrAddComponent<Marker>(root), marker);
    root->SetActive(false);
    // The marker sits two levels above the leaf, on an object that has just been switched off.
    EXPECT_EQ(GameExtension::SearchUp<Marker>(leaf), marker) << "inactive ancestors count";
}

TEST_F(GameExtensionTest, StorageAndHostForwardToThePlatform) {
    host::Preferences::Open(dataDir());
    EXPECT_EQ(GameStorage::GetString("missing", "dflt"), "dflt");
    EXPECT_EQ(GameStorage::GetInt("missing", 7), 7);
    GameStorage::SetInt("i", 3);
    GameStorage::SetFloat("f", 0.5f);
    GameStorage::SetString("s", "语言");
    GameStorage::Save();
    // Closing and reopening the same directory shows that the values come from what Save wrote and
    // not from memory. The non-ASCII string checks that text survives the round trip.
    host::Preferences::Close();
    host::Preferences::Open(dataDir());
    EXPECT_EQ(GameStorage::GetInt("i", 0), 3);
    EXPECT_EQ(GameStorage::GetFloat("f", 0), 0.5f);
    EXPECT_EQ(GameStorage::GetString("s", ""), "语言");
    GameStorage::DeleteKey("i");
    EXPECT_FALSE(GameStorage::HasKey("i"));
    GameStorage::DeleteAll();
    EXPECT_FALSE(GameStorage::HasKey("s"));
    host::Preferences::Close();

    GameHost::SetTargetFrameRate(30);
    EXPECT_EQ(host::Application::targetFrameRate(), 30);
}

}  // namespace

namespace {

struct NamedProbe : host::Component {};

TEST_F(GameExtensionTest, GetOrAddComponentByRegisteredTypeName) {
    host::TypeRegistry::Register<NamedProbe>("GameExtensionTest.NamedProbe");
    auto* go = host::SceneObject::Create("Holder");
    host::Component* first = GameExtension::GetOrAddComponent(go, "GameExtensionTest.NamedProbe");
    ASSERT_NE(dynamic_cast<NamedProbe*>(first), nullptr);
    EXPECT_EQ(GameExtension::GetOrAddComponent(go, "GameExtensionTest.NamedProbe"), first);
    // A count of one shows that the second lookup did not add another component.
    EXPECT_EQ(go->components().size(), 1u);
    EXPECT_EQ(GameExtension::GetOrAddComponent(go, "NoSuchType"), nullptr);
    // Removes the name so that later tests in the same process do not find it.
    host::TypeRegistry::Unregister("GameExtensionTest.NamedProbe");
}

}  // namespace

}  // namespace resident
