/*
 * Pins the delivery rules of NotificationCentre one at a time, mostly by letting observers append
 * a tag to a shared call list and comparing that list after a post. The fixture puts the centre on
 * a scene object and offers a plain owner that outlives the test body, so records vanish only for
 * the reason a test sets up. Many cases hinge on timing: sorting waits for a post, removal of dead
 * or once records waits for a delivery or sweep, and callbacks may change the list being walked.
 * The last cases cover payload sharing, the timed sweep and allocation-free delivery.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/NotificationCentre.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "support/EngineFixture.h"
#include "support/alloc/AllocationCounter.h"

namespace resident {

namespace {

using host::LogLevel;
using host::Owner;

class NotificationCentreTest : public host::test::EngineFixture {
protected:
    NotificationCentreTest() {
        root_ = host::SceneObject::Create("GameMgr");
        nc_ = root_->AddComponent<NotificationCentre>();
    }

    // Registers an observer that appends `tag` to the call list.
    NC_ObserverPtr Track(const Owner& owner, const std::string& key, std::string tag) {
        // The tag is copied into the callback because the parameter is gone by the time a post
        // runs it.
        return nc_->Add(owner, key, [this, tag] { calls_.push_back(tag); });
    }

    host::SceneObject* root_;
    NotificationCentre* nc_;
    std::vector<std::string> calls_;
    int listener_ = 0;  // a plain owner, which never dies
    // Its identity is the address of listener_, so removal by owner matches the records registered
    // through this member and not those of another plain owner.
    Owner plain_ = Owner::Plain(&listener_);
};

TEST_F(NotificationCentreTest, DeliversByPriorityThenRegistrationOrder) {
    Track(plain_, "k", "a");
    Track(plain_, "k", "b");  // same listener and key: a second record
    // The priority is set after Add has returned and still counts, because the list is sorted by
    // the next Post and not on registration.
    Track(plain_, "k", "top")->PriTop();
    Track(plain_, "k", "ui")->PriUI();
    Track(plain_, "k", "late")->SetPriority(200);
    nc_->Post("k");
    EXPECT_EQ(calls_, (std::vector<std::string>{"top", "ui", "a", "b", "late"}));
}

TEST_F(NotificationCentreTest, PriorityChangedAfterSortingWaitsForTheNextRegistration) {
    auto a = Track(plain_, "k", "a");
    Track(plain_, "k", "b");
    nc_->Post("k");
    calls_.clear();

    // The first post has sorted the key and marked it in order. Changing a priority does not clear
    // that mark.
    a->SetPriority(500);
    nc_->Post("k");
    EXPECT_EQ(calls_, (std::vector<std::string>{"a", "b"})) << "the cached order still holds";

    calls_.clear();
    Track(plain_, "other", "x");  // another key does not touch this one
    nc_->Post("k");
    EXPECT_EQ(calls_, (std::vector<std::string>{"a", "b"}));

    calls_.clear();
    // Registering under "k" clears the mark, so the next post sorts by current priorities: b and c
    // share the default and keep their registration order, a with 500 goes last.
    Track(plain_, "k", "c");
    nc_->Post("k");
    EXPECT_EQ(calls_, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(NotificationCentreTest, RegistrationDuringDeliveryIsCalledInTheSameDelivery) {
    bool added = false;
    nc_->Add(plain_, "k", [&] {
        calls_.push_back("first");
        // Without this guard the second post would register one more record and its tag would turn
        // up at the end of the list below.
        if (added) return;
        added = true;
        // The top priority has no effect on the running walk, where the record sits at the end; it
        // counts from the next sort on.
        Track(plain_, "k", "added")->PriTop();
    });
    Track(plain_, "k", "second");
    nc_->Post("k");
    EXPECT_EQ(calls_, (std::vector<std::string>{"first", "second", "added"}));

    calls_.clear();
    nc_->Post("k");  // the registration cleared the in-order flag
    EXPECT_EQ(calls_, (std::vector<std::string>{"added", "first", "second"}));
}

TEST_F(NotificationCentreTest, RemovalDuringDeliveryShortensTheWalkedList) {
    int victim = 0;
    Owner victimOwner = Owner::Plain(&victim);
    nc_->Add(plain_, "k", [&] {
        calls_.push_back("remover");
        // The walk is at index 0. Removing the victim moves "after" from index 2 to 1, which is
        // the next one visited.
        nc_->RemoveAll(victimOwner, "k");
    });
    Track(victimOwner, "k", "victim");
    Track(plain_, "k", "after");
    nc_->Post("k");
    EXPECT_EQ(calls_, (std::vector<std::string>{"remover", "after"}));
}

TEST_F(NotificationCentreTest, NestedPostThatResortsKeepsTheOuterWalkAlive) {
    int depth = 0;
    nc_->Add(plain_, "k", [&] {
        calls_.push_back("outer" + std::to_string(depth));
        // Only the first call registers and posts again; otherwise the nested posts would never
        // end.
        if (depth++ > 0) return;
        Track(plain_, "k", "new")->PriTop();
        nc_->Post("k");  // re-sorts into a new list while the outer walk is on the old one
    });
    Track(plain_, "k", "tail");
    nc_->Post("k");
    // The inner post walks the re-sorted list; the outer one goes on over the
    // list it started with, where the new record was appended.
    EXPECT_EQ(calls_, (std::vector<std::string>{"outer0", "new", "outer1", "tail", "tail", "new"}));
}

TEST_F(NotificationCentreTest, OnceObserverIsRetiredAfterItsFirstDelivery) {
    auto once = Track(plain_, "k", "once");
    once->SetOnce();
    auto disabled = Track(plain_, "k", "disabled");
    // Being disabled suppresses the call but not the retirement, so this record is gone after the
    // first post without leaving a tag.
    disabled->SetOnce().SetEnable(false);
    nc_->Post("k");
    nc_->Post("k");
    EXPECT_EQ(calls_, (std::vector<std::string>{"once"}));
    EXPECT_TRUE(once->WaitRemove);
    EXPECT_EQ(once->Listener.identity(), nullptr);
    EXPECT_TRUE(disabled->WaitRemove) << "retired without being called";
    EXPECT_FALSE(nc_->HasObservers("k"));
}

TEST_F(NotificationCentreTest, DestroyedListenersAreDroppedAndPlainOnesStay) {
    auto* owner = host::SceneObject::Create("owner");
    Track(Owner::Of(owner), "k", "engine");
    Track(plain_, "k", "plain");
    // No frame is stepped after this, so the listener must count as dead as soon as Destroy
    // returns. Its record stays in the list until the post drops it.
    host::Object::Destroy(owner);
    EXPECT_TRUE(nc_->HasObservers("k"));
    nc_->Post("k");
    EXPECT_EQ(calls_, (std::vector<std::string>{"plain"}));

    nc_->RemoveAll(plain_, "k");
    EXPECT_FALSE(nc_->HasObservers("k"));
}

TEST_F(NotificationCentreTest, HasObserversCountsARetiredRecordUntilItIsRemoved) {
    auto* owner = host::SceneObject::Create("owner");
    Track(Owner::Of(owner), "k", "x");
    host::Object::Destroy(owner);
    EXPECT_TRUE(nc_->HasObservers("k"));
    EXPECT_FALSE(nc_->HasObservers(""));
    EXPECT_FALSE(nc_->HasObservers("never"));
    nc_->Post("k");
    EXPECT_FALSE(nc_->HasObservers("k"));
}

TEST_F(NotificationCentreTest, ViewObserversFollowTheirSceneObject) {
    auto* parent = host::SceneObject::Create("parent");
    // The view is a child, so switching off the parent makes it inactive in the hierarchy although
    // its own switch is untouched.
    auto* view = host::SceneObject::Create("view", &parent->transform());
    auto record = nc_->AddForView(view, "k", [&] { calls_.push_back("view"); });
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Priority, NC_Observer::kPriorityUI);
    EXPECT_TRUE(record->ControlByScene);

    parent->SetActive(false);
    nc_->Post("k");
    EXPECT_TRUE(calls_.empty());
    EXPECT_FALSE(record->WaitRemove) << "inactive is skipped, not retired";

    // Lets the same record be called while the parent is still inactive.
    record->SetIgnoreDisable();
    nc_->Post("k");
    EXPECT_EQ(calls_, (std::vector<std::string>{"view"}));

    host::Object::Destroy(view);
    nc_->Post("k");
    EXPECT_EQ(calls_.size(), 1u);
    EXPECT_FALSE(nc_->HasObservers("k"));
}

TEST_F(NotificationCentreTest, ObserverBoundToASceneObjectDiesWithItEvenWithAPlainListener) {
    auto* go = host::SceneObject::Create("bound");
    // The plain listener does not die, so the record's end can come only from the bound object.
    Track(plain_, "k", "bound")->BindSceneObject(go);
    nc_->Post("k");
    host::Object::Destroy(go);
    nc_->Post("k");
    EXPECT_EQ(calls_, (std::vector<std::string>{"bound"}));
    EXPECT_FALSE(nc_->HasObservers("k"));
}

TEST_F(NotificationCentreTest, RemoveMatchesListenerIdentityAndSubKey) {
    int other = 0;
    Owner otherOwner = Owner::Plain(&other);
    Track(plain_, "k", "x")->SetKey("x");
    Track(plain_, "k", "y")->SetKey("y");
    Track(otherOwner, "k", "other-x")->SetKey("x");
    auto naked = Track(otherOwner, "k", "naked");
    // Clearing the listener by hand leaves a record that belongs to nobody. It is not called, and
    // a removal made for a different owner may take it along.
    naked->Listener = {};

    // Both listener and sub-key must match: "y" stays because of its sub-key, "other-x" because of
    // its listener.
    nc_->Remove(plain_, "k", "x");
    nc_->Post("k");
    EXPECT_EQ(calls_, (std::vector<std::string>{"y", "other-x"}));

    calls_.clear();
    Track(plain_, "j", "j1");
    Track(otherOwner, "j", "j2");
    // Works across keys, taking "y" from "k" and "j1" from "j" in one call.
    nc_->RemoveToNaked(plain_);
    nc_->Post("k");
    nc_->Post("j");
    EXPECT_EQ(calls_, (std::vector<std::string>{"other-x", "j2"}));
}

TEST_F(NotificationCentreTest, RefusedRegistrationsAndPostsAreLogged) {
    // A refused registration returns null, so its result must be checked before calls such as
    // PriTop() are chained to it.
    EXPECT_EQ(Track(plain_, "", "x"), nullptr);
    EXPECT_TRUE(log().Contains(LogLevel::Info, "Null name specificed for notify in Add_Internal."));
    EXPECT_EQ(Track(Owner{}, "key1", "x"), nullptr);
    EXPECT_TRUE(log().Contains(LogLevel::Error, "注册监听不能传空 : key1"));
    EXPECT_EQ(nc_->AddForView(nullptr, "key2", [] {}), nullptr);

    nc_->Post("");
    EXPECT_TRUE(log().Contains(LogLevel::Info, "Null name sent to Post."));
    // Emptied so that the last check covers just the post to an unknown key, which must write
    // nothing at all.
    log().Clear();
    nc_->Post("never-registered");
    EXPECT_TRUE(log().entries().empty());
}

TEST_F(NotificationCentreTest, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
    nc_->Add(plain_, "boom", [] { throw std::runtime_error("bad thing"); })->SetOnce();
    Track(plain_, "boom", "after");
    nc_->Post("boom");
    EXPECT_EQ(calls_, (std::vector<std::string>{"after"}));
    auto errors = log().lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("bad thing\n", 0), 0u);
    EXPECT_TRUE(errors[0].ends_with(" event boom"));
    // The record was marked once and threw in its only call. The error count staying at 1 shows
    // that the exception did not prevent its retirement.
    nc_->Post("boom");
    EXPECT_EQ(log().Count(LogLevel::Error), 1) << "the once-observer that threw is retired";
}

TEST_F(NotificationCentreTest, PayloadsAndRecordsAreSharedByReference) {
    std::shared_ptr<Notify> kept;
    // Taking a shared reference lets the notification outlive the post, which the checks below
    // depend on.
    nc_->Add(plain_, "k", [&](Notify& n) { kept = n.shared_from_this(); });
    auto table = NotifyTable::Make({{"key", std::string("stage")}, {"progress", 0.5f}, {"ok", true}});
    table->Set("owner", host::Ref<host::Object>(root_));
    nc_->Post("k", table);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Key, "k");
    EXPECT_EQ(kept->data, table);
    EXPECT_EQ(kept->data->Get<float>("progress"), 0.5f);
    EXPECT_EQ(kept->data->Get<std::string>("key"), "stage");
    EXPECT_EQ(kept->data->Get<bool>("ok"), true);
    EXPECT_EQ(kept->data->Get<host::Ref<host::Object>>("owner")->get(), root_);
    // Values are looked up by exact type with no conversion: progress was stored as a float, so
    // asking for a double finds nothing.
    EXPECT_FALSE(kept->data->Get<double>("progress")) << "the type is the poster's";

    // The kept record is not reused by the next post.
    auto previous = kept;
    // Nobody listens to "k2". The post after it must still build a new notification, because the
    // kept one is in use and has to keep its table.
    nc_->Post("k2");
    nc_->Post("k");
    EXPECT_NE(previous.get(), kept.get());
    EXPECT_EQ(previous->data, table);
    EXPECT_EQ(kept->data, nullptr);

    Notify mine(Owner::Plain(&listener_), "old");
    nc_->Post("k", mine);
    // Posting a caller's own notification replaces its key, "old" becoming "k", and leaves its
    // sender alone.
    EXPECT_EQ(mine.Key, "k");
    EXPECT_EQ(mine.Sender.identity(), &listener_);
}

TEST_F(NotificationCentreTest, SweepRunsOnUnscaledTimeEveryFiveSeconds) {
    Step(1, 0.1);  // first late update sweeps at once: CleanUpTime starts at 0
    float firstDue = nc_->CleanUpTime;
    EXPECT_NEAR(firstDue, host::Time::unscaledTime() + 5.0f, 1e-4);

    auto* owner = host::SceneObject::Create("owner");
    auto* view = host::SceneObject::Create("view");
    Track(Owner::Of(owner), "a", "a");
    nc_->AddForView(view, "b", [] {});
    host::Object::Destroy(owner);
    host::Object::Destroy(view);
    host::Time::setTimeScale(0);  // game time stands still; the sweep does not

    // Four seconds fall short of the five-second interval, so both dead records are still counted;
    // one more second makes the sweep due.
    Step(1, 4.0);
    EXPECT_TRUE(nc_->HasObservers("a"));
    EXPECT_TRUE(nc_->HasObservers("b"));
    Step(1, 1.0);
    EXPECT_FALSE(nc_->HasObservers("a"));
    EXPECT_FALSE(nc_->HasObservers("b"));
    EXPECT_GT(nc_->CleanUpTime, firstDue);
}

TEST_F(NotificationCentreTest, DeliveryAllocatesNothingOnceTheKeyIsSorted) {
    // With a key this long, any copy of the string would need heap memory and show up in the
    // count.
    const std::string key = "LoginView.LoadNotify";  // longer than any small-string buffer
    int hits = 0;
    for (int i = 0; i < 8; ++i) nc_->Add(plain_, key, [&](Notify&) { ++hits; });
    auto table = NotifyTable::Make({{"progress", 1.0f}});
    // These two posts come before the measurement because the first one sorts the list, which may
    // allocate.
    nc_->Post(key);
    nc_->Post(key, table);

    long before = host::test::HeapAllocations();
    for (int i = 0; i < 10; ++i) {
        nc_->Post(key);
        nc_->Post(key, table);
    }
    EXPECT_EQ(host::test::HeapAllocations() - before, 0);
    // Two posts before the measurement and twenty during it make 22, each reaching all 8
    // observers.
    EXPECT_EQ(hits, 8 * 22);
}

}  // namespace

}  // namespace resident
