/*
 * Gives engine objects their identity and their end of life: marking sets a flag in the LifeState
 * shared with weak references, and teardown follows at once or through the engine's queue.
 */
#include "host/object/Object.h"

#include <atomic>

#include "host/scene/Engine.h"
#include "host/time/Time.h"

namespace resident::host {
namespace {
std::int32_t NextInstanceId() {
    static std::int32_t next = 0;
    return ++next;
}
}  // namespace

Object::Object() : Object(std::string()) {}

Object::Object(std::string name)
    : name_(std::move(name)), instanceId_(NextInstanceId()), life_(std::make_shared<LifeState>()) {}

Object::~Object() {
    // Weak references share the LifeState and outlive the object, so both flags are set even when
    // it is deleted without Destroy.
    life_->destroyed = true;
    life_->freed = true;
}

void Object::MarkDestroyed() {
    life_->destroyed = true;
}

void Object::Teardown() {}

void Object::Destroy(Object* object) {
    if (!object || object->isDestroyed()) return;
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        DestroyImmediate(object);
        return;
    }
    object->MarkDestroyed();
    engine->QueueDestroy(*object, engine->time().time);
}

void Object::Destroy(Object* object, float delaySeconds) {
    if (delaySeconds <= 0) {
        Destroy(object);
        return;
    }
    if (!object || object->isDestroyed()) return;
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        DestroyImmediate(object);
        return;
    }
    // No MarkDestroyed here, unlike the path without a delay: the object has to count as alive
    // until its time comes.
    engine->QueueDestroy(*object, engine->time().time + delaySeconds);
}

void Object::DestroyImmediate(Object* object) {
    // Tests freed rather than destroyed, so an object that Destroy has already marked can still be
    // torn down.
    if (!object || object->life_->freed) return;
    auto life = object->life_;
    object->MarkDestroyed();
    object->Teardown();
}

}  // namespace resident::host
