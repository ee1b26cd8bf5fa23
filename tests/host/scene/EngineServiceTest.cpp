/*
 * Creates services, slots and components on a running engine, shuts it down and checks the order
 * in which they go. A service is built the first time it is asked for and belongs to its engine,
 * so the next engine starts with new ones. Constructors, destructors and OnDestroy write to one
 * global list, which is what the order test compares.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Errors.h"
#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/scene/ServiceSlot.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

std::vector<std::string> gEvents;

struct First final : EngineService {
    explicit First(Engine&) { gEvents.push_back("+first"); }
    ~First() override { gEvents.push_back("-first"); }
    int value = 0;
};

// Reaches another service while it is torn down, as a coroutine frame the
// task scheduler drops does.
struct Second final : EngineService {
    explicit Second(Engine& engine) : engine_(engine) { gEvents.push_back("+second"); }
    ~Second() override {
        // FindService only looks, while Service creates what is missing. First has already gone
        // when this runs in the shutdown test, so the next line makes a new one.
        gEvents.push_back(engine_.FindService<Second>() ? "-second (still listed)" : "-second");
        engine_.Service<First>().value = 1;
    }
    Engine& engine_;
};

class UsesFirstWhenDestroyed final : public Component {
protected:
    void OnDestroy() override {
        gEvents.push_back("destroyed, first = " + std::to_string(Engine::Current().Service<First>().value));
    }
};

struct Settings final : EngineService {
    explicit Settings(Engine&) {}
    std::string name = "default";
    std::shared_ptr<std::vector<int>> list;
};

// The slots are static, but the values sit in the running engine's Settings, picked out by service
// type and member pointer.
struct Names {
    static inline ServiceSlot<Settings, &Settings::name> name;
    static inline ServiceSlot<Settings, &Settings::list> list;
};

class EngineServiceTest : public test::EngineFixture {
protected:
    EngineServiceTest() { gEvents.clear(); }
};

TEST_F(EngineServiceTest, ServicesGoAfterTheScenesInReverseOrderAndOneReachedMeanwhileGoesToo) {
    auto* object = SceneObject::Create("user");
    object->AddComponent<UsesFirstWhenDestroyed>();
    // Second is created before First, so in reverse order First goes first; Second's destructor
    // then makes another First, which gives the final "+first" and "-first".
    engine().Service<Second>();
    engine().Service<First>().value = 7;
    EXPECT_EQ(&engine().Service<First>(), engine().FindService<First>()) << "created once";
    ShutDown();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"+second", "+first", "destroyed, first = 7", "-first", "-second",
                                                 "+first", "-first"}))
        << "scenes first; a service is out of the table while it goes; one made again by a destructor goes too";
}

TEST_F(EngineServiceTest, SlotsReadTheRunningEnginesValueAndEveryEngineStartsFromTheDefault) {
    EXPECT_EQ(Names::name.value(), "default");
    Names::name = "changed";
    Names::list = std::make_shared<std::vector<int>>(3, 1);
    EXPECT_EQ(Names::name->size(), 7u);
    EXPECT_EQ(Names::list->size(), 3u) << "a pointer reads like its target";
    EXPECT_EQ((*Names::list)[2], 1);
    ShutDown();
    EXPECT_THROW(Names::name.value(), InvalidOperationError) << "no engine, no value";

    Engine next(std::make_unique<ManualClock>());
    EXPECT_EQ(Names::name.value(), "default");
    EXPECT_FALSE(Names::list);
}

}  // namespace
}  // namespace resident::host
