// The centre against a simple model of its delivery rules: the same random
// sequence of registrations, removals, record changes, deaths, sweeps and
// posts (with callbacks that post, register and remove while a delivery
// runs) must give the same deliveries in the same order and the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "core/NotificationCentre.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "support/EngineFixture.h"

namespace resident {

namespace {

using host::Owner;

// The rules written the plain way: a shared list per key that a sort
// replaces, a shared reference to every record while it is delivered.
class ModelCentre final : public host::Component {
public:
    using List = std::vector<NC_ObserverPtr>;

    // Appends to the key's current list, which may be the one a Post is walking, so a record added
    // by a callback is still reached in that delivery. An empty key or an owner without identity
    // yields null and changes nothing.
    NC_ObserverPtr Add(const Owner& owner, const std::string& key, std::function<void()> action,
                       std::function<void(Notify&)> action2) {
        if (key.empty() || owner.identity() == nullptr) return nullptr;
        auto& list = events_[key];
        if (!list) list = std::make_shared<List>();
        auto record = std::make_shared<NC_Observer>();
        record->Key = key;
        record->Action = std::move(action);
        record->Action2 = std::move(action2);
        record->Listener = owner;
        // Counts up from 1 per key and is not reset by removals, so it settles the order of
        // records with equal priority.
        record->CreateIndex = ++createIndex_[key];
        list->push_back(record);
        sorted_[key] = false;
        return record;
    }
    NC_ObserverPtr AddForView(host::SceneObject* view, const std::string& key, std::function<void()> action) {
        auto record = Add(Owner::Of(view), key, std::move(action), nullptr);
        if (!record) return record;
        record->Priority = NC_Observer::kPriorityUI;
        record->ControlByScene = true;
        record->SceneObject = view;
        return record;
    }
    // Erases in place, so a running walk over the same list sees it shrink. Records without a
    // listener go too, whoever asks, and an empty observerKey matches all records of the owner
    // under this key.
    void Remove(const Owner& owner, const std::string& key, const std::string& observerKey) {
        auto it = events_.find(key);
        if (it == events_.end()) return;
        std::erase_if(*it->second, [&](const NC_ObserverPtr& r) {
            if (r->Listener.identity() == nullptr) return true;
            if (!(r->Listener == owner)) return false;
            return observerKey.empty() || r->Key == observerKey;
        });
        // Cleared even when nothing was erased. The next Post therefore sorts again and picks up
        // priorities changed since the last sort.
        sorted_[key] = false;
    }
    // Covers all keys but, unlike Remove, leaves the sorted flags alone, so a changed priority
    // goes on waiting for the next sort.
    void RemoveToNaked(const Owner& owner) {
        for (auto& [key, list] : events_)
            std::erase_if(*list, [&](const NC_ObserverPtr& r) {
                return r->Listener.identity() == nullptr || r->Listener == owner;
            });
    }
    void Post(const std::string& key) {
        auto no = std::make_shared<Notify>(key);
        auto it = events_.find(key);
        if (it == events_.end()) return;
        if (!sorted_[key]) {
            // The sort works on a copy that then replaces the list. An outer Post of the same key
            // keeps walking the old list in its old order.
            auto copy = std::make_shared<List>(*it->second);
            std::stable_sort(copy->begin(), copy->end(), [](const NC_ObserverPtr& a, const NC_ObserverPtr& b) {
                return a->Priority != b->Priority ? a->Priority < b->Priority : a->CreateIndex < b->CreateIndex;
            });
            it->second = copy;
            sorted_[key] = true;
        }
        // This reference keeps the walked list alive when a nested Post puts a new one in its
        // place.
        std::shared_ptr<List> list = it->second;
        bool removal = false;
        // The size is read again on each round and records are reached by index, because callbacks
        // may append or erase. Erasing at or before i moves the rest down: with A, B, C, if B
        // removes A while i is 1, C lands on index 1 and the walk ends without it. The real centre
        // has to match this too.
        for (std::size_t i = 0; i < list->size(); ++i) {
            // Holding the record keeps it and its callback alive even if the callback removes it
            // from the list.
            NC_ObserverPtr record = (*list)[i];
            removal |= Deliver(*record, *no);
        }
        // Retired records leave after the walk, so retiring does not shift the indices. They leave
        // the walked list; if a nested Post has replaced it, the newer list keeps them until a
        // later post or sweep.
        if (removal) std::erase_if(*list, [](const NC_ObserverPtr& r) { return r->WaitRemove; });
    }
    bool HasObservers(const std::string& key) const {
        auto it = events_.find(key);
        return it != events_.end() && !it->second->empty();
    }

protected:
    void LateUpdate() override {
        float now = host::Time::unscaledTime();
        // Starts at 0, so the first late update sweeps at once; a time exactly equal to the due
        // time sweeps as well.
        if (cleanUpTime_ > now) return;
        cleanUpTime_ = now + NotificationCentre::kCleanUpInterval;
        for (auto& [key, list] : events_) {
            // A record bound to a scene object is judged here by that object alone, any other by
            // its listener. Records flagged earlier are erased along with them.
            for (auto& r : *list)
                if (r->ControlByScene ? !r->SceneObject.alive() : Gone(r->Listener)) r->WaitRemove = true;
            std::erase_if(*list, [](const NC_ObserverPtr& r) { return r->WaitRemove; });
        }
    }

private:
    static bool Gone(const Owner& o) { return o.identity() == nullptr || !o.alive(); }
    // Returns true when the record is retired and must be erased after the walk. The liveness test
    // comes first because the next check dereferences SceneObject.
    static bool Deliver(NC_Observer& r, Notify& no) {
        if (Gone(r.Listener) || (r.ControlByScene && !r.SceneObject.alive())) {
            r.WaitRemove = true;
            return true;
        }
        // Leaves before the RunOnce check, so a once record on an inactive object is kept for a
        // later delivery.
        if (r.ControlByScene && !r.SceneObject->activeInHierarchy() && !r.IgnoreDisable) return false;
        // Being disabled skips only the callbacks. A disabled once record still falls through to
        // the check below and is retired without being called.
        if (r.Enable) {
            if (r.Action) r.Action();
            if (r.Action2) r.Action2(no);
        }
        // Read after the callbacks, so a record that calls SetOnce on itself while running is
        // retired by this same delivery.
        if (!r.RunOnce) return false;
        r.WaitRemove = true;
        // Without a listener the record counts as gone, so another list that still holds it will
        // not call it again.
        r.Listener = {};
        return true;
    }

    std::map<std::string, std::shared_ptr<List>> events_;
    std::map<std::string, bool> sorted_;
    std::map<std::string, std::int32_t> createIndex_;
    float cleanUpTime_ = 0;
};

const std::vector<std::string> kKeys = {"a", "b", "c", "LoginView.LoadNotify"};
constexpr int kOwners = 6;  // the first half plain, the rest scene objects

// What a record's callback does when it runs (the same for the record of the
// same number in both worlds).
struct Reaction {
    enum Kind {
        Nothing,
        PostKey,
        AddRecord,
        RemoveOwner,
        RemoveNaked,
        DestroyOwner,
        DisableRecord,
        OnceRecord
    } kind = Nothing;
    int key = 0;
    int owner = 0;
    int record = 0;
};

// One centre (the real one or the model) with its owners, records and the log
// of what was delivered. Every random choice is drawn up front from the seed,
// so both worlds see the same operations and the same reactions.
template <class Centre>
class World {
public:
    World(std::uint32_t seed, Centre* centre) : centre_(centre), reactions_(Reactions(seed)) {
        for (int i = 0; i < kOwners / 2; ++i) plainOwners_.push_back(std::make_unique<int>(i));
        for (int i = kOwners / 2; i < kOwners; ++i) views_.emplace_back(host::SceneObject::Create("owner"));
    }

    // A torn-down owner is no owner (as a caller holding a dead reference has).
    Owner OwnerAt(int i) const {
        return i < kOwners / 2 ? Owner::Plain(plainOwners_[static_cast<std::size_t>(i)].get())
                               : Owner::Of(views_[static_cast<std::size_t>(i - kOwners / 2)].raw());
    }
    // Folds an owner number onto the three views: both 1 and 4 give views_[1], which is also the
    // object behind OwnerAt(4).
    host::SceneObject* ViewAt(int i) const { return views_[static_cast<std::size_t>(i % (kOwners / 2))].raw(); }

    void Add(int owner, int key, bool withPayload) {
        // The number is the record's place in records_, and it names the record in the log and
        // selects its reaction. Refused registrations are stored as null so that the numbers stay
        // equal in both worlds.
        const int id = static_cast<int>(records_.size());
        auto action = [this, id] { Delivered(id, ""); };
        auto action2 = [this, id](Notify& n) { Delivered(id, n.Key); };
        NC_ObserverPtr record = withPayload
                                    ? AddTo(OwnerAt(owner), kKeys[static_cast<std::size_t>(key)], nullptr, action2)
                                    : AddTo(OwnerAt(owner), kKeys[static_cast<std::size_t>(key)], action, nullptr);
        records_.push_back(record);
    }
    void AddView(int view, int key) {
        const int id = static_cast<int>(records_.size());
        host::SceneObject* object = ViewAt(view);
        // A view that no longer exists still takes up a number, with null as its record.
        records_.push_back(object ? centre_->AddForView(object, kKeys[static_cast<std::size_t>(key)],
                                                        [this, id] { Delivered(id, ""); })
                                  : nullptr);
    }
    void Post(int key) { centre_->Post(kKeys[static_cast<std::size_t>(key)]); }
    void Remove(int owner, int key) { centre_->Remove(OwnerAt(owner), kKeys[static_cast<std::size_t>(key)], ""); }
    void RemoveNaked(int owner) { centre_->RemoveToNaked(OwnerAt(owner)); }
    void Destroy(int owner) {
        // Plain owners cannot be destroyed, so for owners 0 to 2 this does nothing.
        if (owner < kOwners / 2) return;
        if (host::SceneObject* view = views_[static_cast<std::size_t>(owner - kOwners / 2)].get())
            host::Object::Destroy(view);
    }
    void Deactivate(int view) {
        if (host::SceneObject* object = ViewAt(view)) object->SetActive(!object->activeSelf());
    }
    // Wraps the number onto the existing records: 50 with 7 records gives record 1. The result is
    // null when there are none or when that registration was refused.
    NC_Observer* Record(int i) {
        if (records_.empty()) return nullptr;
        return records_[static_cast<std::size_t>(i) % records_.size()].get();
    }

    // What can be compared between the two worlds.
    std::vector<std::string> log;
    // Gives one entry per key, such as "a+" when it has observers, then one per record: "01" is
    // unretired with a listener, "10" is retired with its listener cleared, "x" was refused.
    std::vector<std::string> State() const {
        std::vector<std::string> state;
        for (const auto& key : kKeys) state.push_back(key + (centre_->HasObservers(key) ? "+" : "-"));
        for (const auto& r : records_)
            state.push_back(r ? std::to_string(r->WaitRemove) + std::to_string(r->Listener.identity() != nullptr)
                              : "x");
        return state;
    }

private:
    NC_ObserverPtr AddTo(const Owner& owner, const std::string& key, std::function<void()> a,
                         std::function<void(Notify&)> b) {
        // The model takes both callbacks in one call, while the real centre has an overload for
        // each kind. The branch must be resolved at compile time, as neither class accepts the
        // other's call. It relies on World::Add passing exactly one callback.
        if constexpr (std::is_same_v<Centre, ModelCentre>)
            return centre_->Add(owner, key, std::move(a), std::move(b));
        else
            return a ? centre_->Add(owner, key, std::move(a)) : centre_->Add(owner, key, std::move(b));
    }
    static std::vector<Reaction> Reactions(std::uint32_t seed) {
        // Altering the seed keeps these draws apart from the steps, which use the plain seed.
        std::mt19937 random(seed ^ 0x9e3779b9u);
        std::vector<Reaction> reactions(64);
        for (auto& r : reactions) {
            int roll = static_cast<int>(random() % 16);
            // Rolls 0 to 7 do nothing, so about half the callbacks just log. Rolls 8 to 15 become
            // kinds 2, 3, 4, 5, 6, 7, 1, 2, which makes AddRecord twice as likely as the others.
            // The 7 has to equal the number of kinds after Nothing.
            r.kind = roll < 8 ? Reaction::Nothing : static_cast<Reaction::Kind>(1 + roll % 7);
            r.key = static_cast<int>(random() % kKeys.size());
            r.owner = static_cast<int>(random() % kOwners);
            r.record = static_cast<int>(random() % 64);
        }
        return reactions;
    }
    void Delivered(int id, const std::string& key) {
        log.push_back(std::to_string(id) + ":" + key);
        // The delivery is logged before this limit, so nothing goes unrecorded. Without a limit,
        // callbacks that post or register could keep a walk going forever; from depth 3, or once
        // the step's budget is spent, callbacks only log.
        if (depth_ >= 3 || budget_ <= 0) return;
        --budget_;
        const Reaction& r = reactions_[static_cast<std::size_t>(id) % reactions_.size()];
        ++depth_;
        switch (r.kind) {
            case Reaction::PostKey:
                Post(r.key);
                break;
            case Reaction::AddRecord:
                Add(r.owner, r.key, r.record % 2 == 0);
                break;
            case Reaction::RemoveOwner:
                Remove(r.owner, r.key);
                break;
            case Reaction::RemoveNaked:
                RemoveNaked(r.owner);
                break;
            case Reaction::DestroyOwner:
                Destroy(r.owner);
                break;
            case Reaction::DisableRecord:
                if (NC_Observer* record = Record(r.record)) record->SetEnable(!record->Enable);
                break;
            case Reaction::OnceRecord:  // the record being delivered turns itself into a once record
                // The id is always below records_.size() here, so the wrap in Record has no effect
                // and the record found is the one being delivered.
                if (NC_Observer* record = Record(id)) record->SetOnce();
                break;
            case Reaction::Nothing:
                break;
        }
        --depth_;
    }

    Centre* centre_;
    std::vector<Reaction> reactions_;
    std::vector<std::unique_ptr<int>> plainOwners_;
    std::vector<host::Ref<host::SceneObject>> views_;
    // Keeps records alive after a centre has dropped them, so that State can still read their
    // flags.
    std::vector<NC_ObserverPtr> records_;
    int depth_ = 0;

public:
    int budget_ = 0;
};

class NotificationCentrePropertyTest : public host::test::EngineFixture {};

TEST_F(NotificationCentrePropertyTest, RandomSequencesDeliverAsTheModelDoes) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        auto* root = host::SceneObject::Create("centres");
        World real(seed, root->AddComponent<NotificationCentre>());
        World model(seed, root->AddComponent<ModelCentre>());
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
        for (int step = 0; step < 120; ++step) {
            // All four numbers are drawn whether or not the operation uses them, and before either
            // world runs, so the sequence depends on the seed alone.
            const int op = pick(20), a = pick(kOwners), b = pick(static_cast<int>(kKeys.size())), c = pick(64);
            // Of the 20 values of op, six register, one registers for a view, six post, four
            // remove, destroy or toggle an owner, and three change a record.
            auto apply = [&](auto& world) {
                // Refilled per world and step, so both worlds stop reacting at the same point.
                world.budget_ = 12;
                if (op < 6)
                    world.Add(a, b, c % 2 == 0);
                else if (op < 7)
                    world.AddView(a, b);
                else if (op < 13)
                    world.Post(b);
                else if (op < 14)
                    world.Remove(a, b);
                else if (op < 15)
                    world.RemoveNaked(a);
                else if (op < 16)
                    world.Destroy(a);
                else if (op < 17)
                    world.Deactivate(a);
                else if (NC_Observer* r = world.Record(c)) {
                    // Gives the top priority when c divides by three, otherwise 100 to 103: c = 10
                    // gives 102. The small range produces many ties, which CreateIndex must
                    // settle.
                    if (op == 17) r->SetPriority(c % 3 == 0 ? NC_Observer::kPriorityTop : 100 + c % 4);
                    if (op == 18) r->SetOnce();
                    if (op == 19) r->SetEnable(!r->Enable);
                }
            };
            apply(real);
            apply(model);
            // Happens after steps 39, 79 and 119. In between, operations meet owners that are
            // destroyed but not yet torn down.
            if (step % 40 == 39) Step(1, 5.0);  // runs both sweeps, then tears down the dead
            // Checked after each step, so a failure names the first step at which the two part,
            // and the seed that repeats it.
            ASSERT_EQ(real.log, model.log) << "seed " << seed << ", step " << step;
            ASSERT_EQ(real.State(), model.State()) << "seed " << seed << ", step " << step;
        }
        // The centres' callbacks point into the two worlds, so the centres are destroyed before
        // the worlds go out of scope.
        host::Object::DestroyImmediate(root);
    }
}

}  // namespace

}  // namespace resident
