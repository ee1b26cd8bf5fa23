/*
 * Tests building scene objects from JSON templates, cloning live objects and writing them back to
 * template JSON. The fixture registers two component types by name, and the tests then go from
 * Parse to Instantiate, Clone or ToTemplateJson and inspect the resulting tree. Much depends on
 * order: fields and references across the whole tree must be set before the first Awake, which the
 * test components record in a shared event list. The rest covers faults, which must leave nothing
 * in the scene, and bad field values, which only cause warnings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Errors.h"
#include "host/object/Clone.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TemplateInstantiator.h"
#include "host/object/TemplateWriter.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/SceneManager.h"
#include "host/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Shared by every Mover, in the order the lifecycle methods ran. The fixture's constructor empties
// it, since it outlives a single test.
std::vector<std::string> events;

// A second component type, so that references to a component can be checked for the right type as
// well as the right object.
class Marker : public Component {
public:
    std::string label;
};

// Records its lifecycle and what its references showed when it woke up.
class Mover : public Component {
public:
    float speed = 1;
    int hp = 10;
    Ref<SceneObject> target;
    Ref<Mover> partner;
    Ref<Marker> marker;
    std::vector<Ref<SceneObject>> waypoints;

    // These are not registered as fields, so they are absent from the saved JSON and a copy's
    // values come from its own Awake. A partnerSpeedSeen of -1 means Awake has not run or found no
    // partner.
    bool sawTarget = false;
    bool partnerHadTarget = false;
    float partnerSpeedSeen = -1;

protected:
    void Awake() override {
        events.push_back(sceneObject().name() + ".Awake");
        // Read here and not in the test body, because by then the references would be set even if
        // they had been filled in too late.
        sawTarget = target.alive();
        if (!partner) return;
        partnerSpeedSeen = partner->speed;
        partnerHadTarget = partner->target.alive();
    }
    void OnEnable() override { events.push_back(sceneObject().name() + ".OnEnable"); }
};

// Stays out of the TypeRegistry, for the cases where cloning and saving have to skip a component.
class Unregistered : public Component {};

class ObjectTemplateTest : public test::EngineFixture {
protected:
    ObjectTemplateTest() {
        events.clear();
        // These strings are the "type" and field names that the template JSON has to use. A member
        // not listed here cannot be set from a template.
        TypeRegistry::Register<Mover>("Mover")
            .Field("speed", &Mover::speed)
            .Field("hp", &Mover::hp)
            .Field("target", &Mover::target)
            .Field("partner", &Mover::partner)
            .Field("marker", &Mover::marker)
            .Field("waypoints", &Mover::waypoints);
        TypeRegistry::Register<Marker>("Marker").Field("label", &Marker::label);
    }
    ~ObjectTemplateTest() override {
        // The registry is reached through static calls and is not part of the fixture, so the
        // names are taken out again after each test.
        TypeRegistry::Unregister("Mover");
        TypeRegistry::Unregister("Marker");
    }

    // Throws instead of returning null, so callers can use the reference straight away and a wrong
    // path ends the test with that path in the message.
    static SceneObject& Child(SceneObject& root, std::string_view path) {
        Transform* found = root.transform().Find(path);
        if (!found) throw std::runtime_error("no child " + std::string(path));
        return found->sceneObject();
    }
    int RootCount() { return SceneManager::GetActiveScene().rootCount(); }
};

// Root Mover's references point deeper into the tree, at objects and
// components created after it: a builder that woke components as it went
// would show them unset.
constexpr const char* kEnemy = R"({
  "name": "Enemy", "tag": "Enemy", "layer": 3,
  "position": [1, 2, 3], "euler": [0, 90, 0], "scale": [2, 2, 2],
  "components": [{"type": "Mover", "fields": {
      "speed": 3,
      "target": {"ref": "Body/Head"},
      "partner": {"ref": "Body/Head", "component": "Mover"},
      "marker": {"ref": "Body", "component": "Marker"},
      "waypoints": [{"ref": ""}, {"ref": "Body"}, null]}}],
  "children": [
    {"name": "Body", "position": [0, 1, 0],
     "components": [{"type": "Marker", "fields": {"label": "torso"}},
                    {"type": "Mover", "enabled": false}],
     "children": [
       {"name": "Head", "components": [{"type": "Mover", "fields": {"speed": 7, "target": {"ref": ""}}}]},
       {"name": "Hidden", "active": false, "components": [{"type": "Mover"}]}
     ]},
    {"name": "Hud",
     "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1], "sizeDelta": [-10, -20],
              "anchoredPosition": [5, 6]},
     "position": [0, 0, 4]}
  ]
})";

TEST_F(ObjectTemplateTest, InstantiateBuildsTheTreeAndSetsEveryFieldBeforeAwake) {
    auto tpl = ObjectTemplate::Parse(kEnemy, "EnemyAsset");
    // Two instances of one template show that each one's references lead into its own tree and not
    // into the other's.
    SceneObject* a = Instantiate(*tpl);
    SceneObject* b = Instantiate(*tpl);

    EXPECT_EQ(a->name(), "Enemy");
    EXPECT_EQ(a->tag, "Enemy");
    EXPECT_EQ(a->layer, 3);
    EXPECT_EQ(a->transform().localPosition(), (Vec3{1, 2, 3}));
    EXPECT_NEAR(a->transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(a->transform().localScale(), (Vec3{2, 2, 2}));
    SceneObject& body = Child(*a, "Body");
    SceneObject& hidden = Child(*a, "Body/Hidden");
    EXPECT_EQ(body.transform().localPosition(), (Vec3{0, 1, 0}));
    EXPECT_FALSE(hidden.activeSelf());
    RectTransform* hud = Child(*a, "Hud").rectTransform();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->anchorMax(), (Vec2{1, 1}));
    EXPECT_EQ(hud->pivot(), (Vec2{0, 1}));
    EXPECT_EQ(hud->sizeDelta(), (Vec2{-10, -20}));
    EXPECT_EQ(hud->anchoredPosition(), (Vec2{5, 6}));
    // For a rectangle the depth comes from "position", here 4, while x and y come from
    // "anchoredPosition".
    EXPECT_EQ(hud->anchoredZ(), 4);
    EXPECT_EQ(body.rectTransform(), nullptr);

    for (SceneObject* instance : {a, b}) {
        auto* mover = instance->GetComponent<Mover>();
        SceneObject& ownHead = Child(*instance, "Body/Head");
        EXPECT_EQ(mover->speed, 3);
        EXPECT_TRUE(mover->target.Is(&ownHead));
        EXPECT_TRUE(mover->partner.Is(ownHead.GetComponent<Mover>()));
        EXPECT_TRUE(mover->marker.Is(Child(*instance, "Body").GetComponent<Marker>()));
        ASSERT_EQ(mover->waypoints.size(), 3u);
        // Paths start at the template's root: "" is the root itself and "Body" its child. A null
        // entry gives an empty reference that keeps its place in the list.
        EXPECT_TRUE(mover->waypoints[0].Is(instance));
        EXPECT_TRUE(mover->waypoints[1].Is(&Child(*instance, "Body")));
        EXPECT_TRUE(mover->waypoints[2].empty());
        // Head's own reference also has the path "", and it too leads to the root, not to Head.
        EXPECT_TRUE(ownHead.GetComponent<Mover>()->target.Is(instance));
    }
    EXPECT_EQ(body.GetComponent<Marker>()->label, "torso");

    auto* mover = a->GetComponent<Mover>();
    EXPECT_TRUE(mover->sawTarget);
    // Head wakes after the root, yet its speed of 7 and its target were already there when the
    // root's Awake looked.
    EXPECT_EQ(mover->partnerSpeedSeen, 7);
    EXPECT_TRUE(mover->partnerHadTarget);
    // The disabled Mover on Body wakes but is not enabled; Hidden's Mover does not wake.
    EXPECT_THAT(std::vector(events.begin(), events.begin() + 5),
                ElementsAre("Enemy.Awake", "Enemy.OnEnable", "Body.Awake", "Head.Awake", "Head.OnEnable"));
    // Five events for each of the two instances, those of `a` first.
    EXPECT_EQ(events.size(), 10u);

    events.clear();
    // Activating the object for the first time runs the Awake that was held back, followed by
    // OnEnable.
    hidden.SetActive(true);
    EXPECT_THAT(events, ElementsAre("Hidden.Awake", "Hidden.OnEnable"));
}

TEST_F(ObjectTemplateTest, InactiveTemplateRootStaysInactive) {
    auto tpl = ObjectTemplate::Parse(R"({"name": "Off", "active": false, "components": [{"type": "Mover"}]})", "Off");
    SceneObject* off = Instantiate(*tpl);
    EXPECT_FALSE(off->activeSelf());
    // An inactive root holds back its components' Awake as well, until SetActive(true) below.
    EXPECT_TRUE(events.empty());
    off->SetActive(true);
    EXPECT_THAT(events, ElementsAre("Off.Awake", "Off.OnEnable"));
}

TEST_F(ObjectTemplateTest, PlacementUnderAParent) {
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform().setLocalPosition({10, 0, 0});
    parent->transform().setLocalScale({2, 2, 2});
    auto tpl = ObjectTemplate::Parse(R"({"name": "P", "position": [1, 0, 0]})", "P");

    SceneObject* local = Instantiate(*tpl, &parent->transform());
    EXPECT_EQ(local->parentObject(), parent);
    EXPECT_EQ(local->transform().localPosition(), (Vec3{1, 0, 0}));
    // The parent sits at x = 10 with scale 2, so the local x of 1 lands at 10 + 2 * 1 = 12.
    EXPECT_EQ(local->transform().position(), (Vec3{12, 0, 0}));

    // With true, the template's position is taken as a world position: x stays 1 in the world,
    // which makes the local x (1 - 10) / 2 = -4.5.
    SceneObject* world = Instantiate(*tpl, &parent->transform(), true);
    EXPECT_EQ(world->parentObject(), parent);
    EXPECT_EQ(world->transform().position(), (Vec3{1, 0, 0}));

    Quaternion turn = Quaternion::Euler(0, 0, 90);
    // The position and rotation given here replace the template's and are in world space in spite
    // of the parent, whose offset and scale make the local position (-2.5, 2.5, 2.5).
    SceneObject* placed = Instantiate(*tpl, Vec3{5, 5, 5}, turn, &parent->transform());
    EXPECT_EQ(placed->parentObject(), parent);
    Vec3 p = placed->transform().position();
    EXPECT_NEAR(p.x, 5, 1e-5);
    EXPECT_NEAR(p.y, 5, 1e-5);
    EXPECT_NEAR(p.z, 5, 1e-5);
    EXPECT_NEAR(placed->transform().eulerAngles().z, 90, 1e-3);
}

// `message` needs to be only a part of the error text. `atParse` says which step has to throw:
// true for JSON of the wrong shape, false for an unknown component type, which Parse lets through
// and Instantiate rejects.
struct ErrorCase {
    const char* json;
    const char* message;
    bool atParse;
};

TEST_F(ObjectTemplateTest, FaultsNameTheirJsonPath) {
    // Indices in the paths count from zero. In the first case a valid child and a valid Mover come
    // before the unknown type, so the path has to single out the second child's second component.
    const std::vector<ErrorCase> cases = {
        {R"({"children": [{"name": "A"}, {"components": [{"type": "Mover"}, {"type": "Foo"}]}]})",
         "children[1].components[1].type: unknown component type 'Foo'", false},
        {R"({"components": [{"type": "mover"}]})", "components[0].type: unknown component type 'mover'", false},
        {R"({"position": [1, 2]})", "position: expected an array of 3 numbers", true},
        {R"({"children": [{"components": [{"enabled": true}]}]})", "children[0].components[0]: missing \"type\"", true},
        {R"({"children": {}})", "children: expected an array", true},
        {R"({"children": [{"children": [{"layer": "top"}]}]})", "children[0].children[0].layer: expected an integer",
         true},
        {R"({"rotation": [0, 0, 0, 1], "euler": [0, 0, 0]})", "not both", true},
        {R"({"name": 5})", "name: expected a string", true},
        {R"({"rect": 1})", "rect: expected true, false or an object", true},
        {R"({"components": [{"type": "Mover", "fields": []}]})", "components[0].fields: expected an object", true},
        {R"([])", "(root): expected an object", true},
        {R"({"name": "x",)", "parse error", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Counted anew for each case, so the check after the catch shows whether this case left a
        // root in the scene.
        int roots = RootCount();
        try {
            auto tpl = ObjectTemplate::Parse(c.json, "Broken");
            // Reached when Parse did not throw, which is right only for the cases meant to fail in
            // Instantiate.
            EXPECT_FALSE(c.atParse) << "Parse accepted it";
            Instantiate(*tpl);
            ADD_FAILURE() << "no error";
        } catch (const InvalidDataError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
            EXPECT_THAT(e.what(), HasSubstr("'Broken'"));
        }
        EXPECT_EQ(RootCount(), roots) << "nothing is left behind";
    }
}

TEST_F(ObjectTemplateTest, BadFieldValuesKeepDefaultsAndWarn) {
    // The misspelt key "chidren" is deliberate: an unknown key is a warning, not a fault. The
    // fields mix good and bad values to show that a bad one does not stop the others from being
    // set.
    auto tpl = ObjectTemplate::Parse(R"({"name": "W", "chidren": [],
        "children": [{"name": "M", "components": [{"type": "Marker"}]}],
        "components": [{"type": "Mover", "fields": {
            "speed": "fast", "hp": 12, "nope": 1,
            "target": {"ref": "Missing"},
            "partner": {"ref": "M", "component": "Marker"},
            "marker": {"ref": "M"},
            "waypoints": [{"ref": "M"}, {"path": "M"}]}}]})",
                                     "W");
    // Checked before Instantiate is called, so this warning comes from Parse.
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[Template] W: unknown key 'chidren' at (root)"));

    SceneObject* w = Instantiate(*tpl);
    auto* mover = w->GetComponent<Mover>();
    // 1 is the member's initial value in Mover; the text "fast" did not replace it, while hp next
    // to it was read as 12.
    EXPECT_EQ(mover->speed, 1);
    EXPECT_EQ(mover->hp, 12);
    EXPECT_TRUE(mover->target.empty());
    EXPECT_TRUE(mover->partner.empty()) << "a Marker is not a Mover";
    EXPECT_TRUE(mover->marker.Is(Child(*w, "M").GetComponent<Marker>())) << "any component of the field's type";
    // One bad element, the one with "path" in place of "ref", discards the whole list, including
    // its valid first entry.
    EXPECT_TRUE(mover->waypoints.empty());

    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[Template] unknown field Mover.nope"));
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "bad value for Mover.speed (W: components[0].fields.speed)"));
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "no object at path 'Missing'"));
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "no component 'Marker' #0 of the field's type on 'M'"));
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "Mover.waypoints"));
    // One each for chidren, speed, nope, target, partner and waypoints; hp and marker are read
    // without a warning.
    EXPECT_EQ(log().Count(LogLevel::Warning), 6);
}

// Squad with a Leader child; the Leader's partner lies outside the squad.
class CloneTest : public ObjectTemplateTest {
protected:
    // Starts from a template and then changes the live objects, so that a clone made from the
    // template's data instead of the current state would be noticed.
    CloneTest() {
        outside = SceneObject::Create("Outside");
        outsideMover = outside->AddComponent<Mover>();
        squad = Instantiate(*ObjectTemplate::Parse(R"({"name": "Squad", "tag": "Team", "layer": 2,
            "components": [{"type": "Mover", "fields": {"target": {"ref": "Leader"},
                            "partner": {"ref": "Leader", "component": "Mover"}}}],
            "children": [
              {"name": "Leader", "position": [1, 2, 3], "euler": [10, 20, 30], "scale": [1, 2, 1],
               "components": [{"type": "Marker", "fields": {"label": "L"}}, {"type": "Mover", "enabled": false}]},
              {"name": "Resting", "active": false},
              {"name": "Panel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0, 0],
                                         "sizeDelta": [3, 4], "anchoredPosition": [7, 8]}, "position": [0, 0, 9]}]})",
                                                   "Squad"));
        mover = squad->GetComponent<Mover>();
        leader = &Child(*squad, "Leader");
        leaderMover = leader->GetComponent<Mover>();
        // The leader's references lead out of the squad, and the waypoints hold one object outside
        // and one inside. A clone has to keep the first kind and redirect the second to its own
        // copies.
        leaderMover->partner = outsideMover;
        leaderMover->target = outside;
        mover->waypoints = {outside, leader};
        mover->speed = 9;  // live values are copied, not the template's
        // Drops the events of the setup, so that a test sees those of the clone alone.
        events.clear();
    }

    SceneObject* outside;
    Mover* outsideMover;
    SceneObject* squad;
    Mover* mover;
    SceneObject* leader;
    Mover* leaderMover;
};

TEST_F(CloneTest, CopiesTheSubtreeAndRemapsReferencesInsideIt) {
    // A component the registry does not know is left out of the copy with a warning, and the rest
    // is still cloned.
    squad->AddComponent<Unregistered>();
    SceneObject* copy = Clone(*squad);

    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[Template] cannot clone unregistered component"));
    EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);
    EXPECT_NE(copy, squad);
    EXPECT_EQ(copy->parentObject(), nullptr);
    // Names, flags, tags, layers, placement, rectangles and field values, all at once.
    EXPECT_EQ(ToTemplateJson(*copy), ToTemplateJson(*squad));

    auto* copyMover = copy->GetComponent<Mover>();
    SceneObject& copyLeader = Child(*copy, "Leader");
    EXPECT_EQ(copyMover->speed, 9);
    EXPECT_TRUE(copyMover->target.Is(&copyLeader));
    EXPECT_TRUE(copyMover->partner.Is(copyLeader.GetComponent<Mover>()));
    ASSERT_EQ(copyMover->waypoints.size(), 2u);
    // The outside object stays shared between original and copy, while the next entry becomes the
    // copy's own leader.
    EXPECT_TRUE(copyMover->waypoints[0].Is(outside));
    EXPECT_TRUE(copyMover->waypoints[1].Is(&copyLeader));
    EXPECT_TRUE(copyLeader.GetComponent<Mover>()->partner.Is(outsideMover));
    EXPECT_TRUE(mover->target.Is(leader)) << "the original keeps its own references";

    EXPECT_TRUE(copyMover->sawTarget) << "fields are copied before Awake";
    EXPECT_TRUE(copyMover->partnerHadTarget);
    // The leader's Mover is disabled in the original, so its copy wakes without an OnEnable.
    EXPECT_THAT(events, ElementsAre("Squad.Awake", "Squad.OnEnable", "Leader.Awake"));
}

TEST_F(CloneTest, CloneUnderAParentKeepsLocalPlacementAndActiveFlag) {
    squad->SetActive(false);
    SceneObject* copy = Clone(*leader, &outside->transform());
    EXPECT_EQ(copy->parentObject(), outside);
    // The local values carry over unchanged, so the copy's place in the world follows from its new
    // parent.
    EXPECT_EQ(copy->transform().localPosition(), leader->transform().localPosition());
    EXPECT_EQ(copy->transform().localScale(), (Vec3{1, 2, 1}));

    SceneObject* resting = Clone(Child(*squad, "Resting"));
    EXPECT_FALSE(resting->activeSelf());

    // A parent inside the original: the walk must not meet the copy.
    SceneObject* nested = Clone(*squad, &leader->transform());
    // The new parent lies inside the tree being copied. Had the copying followed the leader's live
    // list of children, it would have found the copy there and copied it again; the copied leader
    // having no children shows that it did not.
    EXPECT_EQ(nested->parentObject(), leader);
    EXPECT_EQ(Child(*nested, "Leader").transform().childCount(), 0);
}

TEST_F(CloneTest, ReferencesToDestroyedObjectsComeOutEmpty) {
    SceneObject* victim = SceneObject::Create("Victim");
    mover->waypoints = {victim, &Child(*squad, "Resting")};
    // No frame is stepped before the clone, so the clone has to go by the destroy mark. The victim
    // lies outside the squad and Resting inside it, which covers both a kept and a redirected
    // reference.
    Object::Destroy(victim);
    Object::Destroy(&Child(*squad, "Resting"));  // marked now, torn down at the end of the frame

    SceneObject* copy = Clone(*squad);
    auto* copyMover = copy->GetComponent<Mover>();
    // Dead references become empty entries and are not removed, so the positions in the list stay
    // the same.
    ASSERT_EQ(copyMover->waypoints.size(), 2u);
    EXPECT_TRUE(copyMover->waypoints[0].empty());
    EXPECT_TRUE(copyMover->waypoints[1].empty());
    EXPECT_EQ(copy->transform().Find("Resting"), nullptr);

    Object::Destroy(squad);
    // An object marked for destruction is refused as a source. The pointer can still be used here
    // because teardown waits for the end of the frame.
    EXPECT_THROW(Clone(*squad), ArgumentError);
}

TEST_F(ObjectTemplateTest, TemplateJsonRoundTripsThroughParseAndInstantiate) {
    SceneObject* a = Instantiate(*ObjectTemplate::Parse(kEnemy, "EnemyAsset"));
    // These changes differ from the template, so the saved JSON is right only if it is written
    // from the live objects.
    a->GetComponent<Mover>()->speed = 0.1f;
    Child(*a, "Body").GetComponent<Marker>()->label = "changed";
    Child(*a, "Body/Head").GetComponent<Mover>()->setEnabled(false);

    json saved = ToTemplateJson(*a);
    // Widened to double, 0.1f is about 0.1000000015 and would not equal 0.1, so the float has to
    // be saved as the short decimal.
    EXPECT_EQ(saved["components"][0]["fields"]["speed"], 0.1);
    SceneObject* b = Instantiate(*ObjectTemplate::Parse(saved.dump(), "Saved"));
    // Saving, loading and saving again must give the same JSON.
    EXPECT_EQ(ToTemplateJson(*b), saved);
    EXPECT_TRUE(b->GetComponent<Mover>()->target.Is(&Child(*b, "Body/Head")));
    EXPECT_EQ(log().Count(LogLevel::Warning), 0);

    SceneObject* outside = SceneObject::Create("Outside");
    // A template can refer only to objects within its own tree, by path, so this outside target
    // has no valid form in the saved JSON.
    b->GetComponent<Mover>()->target = outside;
    b->AddComponent<Unregistered>();
    json withOutside = ToTemplateJson(*b);
    // The outside reference is written as null and the unregistered component is left out, which
    // leaves the Mover as the root's one saved component. Both losses are logged as warnings and
    // the save still completes.
    EXPECT_TRUE(withOutside["components"][0]["fields"]["target"].is_null());
    EXPECT_EQ(withOutside["components"].size(), 1u);
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "Mover.target on 'Enemy': 'Outside' lies outside the saved tree"));
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "cannot save unregistered component"));
}

}  // namespace
}  // namespace resident::host
