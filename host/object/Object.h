#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace resident::host {

// Shared between an engine object and every weak reference to it. `destroyed`
// turns true the moment destruction is asked for; `freed` once the memory is gone.
struct LifeState {
    bool destroyed = false;
    bool freed = false;
};

// How the engine treats an object beyond its lifetime.
enum class ObjectFlags : std::uint8_t {
    None = 0,
    // Left out when a scene or subtree is written out (objects made at run time, such as pooled copies).
    DontSave = 1,
    // Not reclaimed by a sweep of unused objects: it is held on purpose (pooled copies while idle).
    DontUnloadUnused = 2,
};
constexpr ObjectFlags operator|(ObjectFlags a, ObjectFlags b) {
    return static_cast<ObjectFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool HasFlag(ObjectFlags set, ObjectFlags flag) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) != 0;
}

// Base of every engine object: scene objects, components and assets. Engine
// objects can be destroyed while others still refer to them, so whoever does
// not own one holds a Ref<T> and asks it whether the object is still alive.
class Object {
public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    std::int32_t instanceId() const { return instanceId_; }
    bool isDestroyed() const { return life_->destroyed; }
    ObjectFlags flags() const { return flags_; }
    void setFlags(ObjectFlags flags) { flags_ = flags; }
    bool HasFlag(ObjectFlags flag) const { return host::HasFlag(flags_, flag); }
    const std::shared_ptr<LifeState>& lifeState() const { return life_; }

    // Marks the object destroyed now and tears it down at the end of the frame.
    static void Destroy(Object* object);
    // Leaves the object alive for `delaySeconds` of game time, then destroys it.
    static void Destroy(Object* object, float delaySeconds);
    // Tears the object down at once. Called from a hook running on the object
    // or below it, the hooks run at once but the memory goes at the end of the
    // frame, so the callers up the stack stay valid.
    static void DestroyImmediate(Object* object);

protected:
    // Sets the destroyed flags (for scene objects: the whole subtree).
    virtual void MarkDestroyed();
    // Runs the teardown callbacks and frees the object where it has an owner
    // inside the engine. Plain assets only release what they hold.
    virtual void Teardown();

private:
    friend class Engine;
    std::string name_;
    std::int32_t instanceId_;
    std::shared_ptr<LifeState> life_;
    ObjectFlags flags_ = ObjectFlags::None;
};

// A weak reference to an engine object.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> && std::is_base_of_v<Object, U> Ref(U* object)
        : object_(object), life_(object ? object->lifeState() : nullptr) {}
    // For an interface that an engine object implements: the object's life decides.
    Ref(T* object, std::shared_ptr<LifeState> life) : object_(object), life_(object ? std::move(life) : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : object_(other.raw()), life_(other.life()) {}

    bool alive() const { return life_ && !life_->destroyed; }
    explicit operator bool() const { return alive(); }
    // The object while it is alive, otherwise null.
    T* get() const { return alive() ? object_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    // The object while its memory exists, even when already marked destroyed.
    T* raw() const { return life_ && !life_->freed ? object_ : nullptr; }
    const std::shared_ptr<LifeState>& life() const { return life_; }
    bool empty() const { return life_ == nullptr; }
    void reset() {
        object_ = nullptr;
        life_.reset();
    }
    // Identity comparison; a reference to a destroyed object still equals itself.
    bool Is(const Object* other) const { return life_ && other && life_ == other->lifeState(); }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return life_ == o.life();
    }

private:
    T* object_ = nullptr;
    std::shared_ptr<LifeState> life_;
};

// Whoever owns a registration: an engine object (the registration dies with it)
// or any other object, which never dies.
class Owner {
public:
    Owner() = default;
    static Owner Of(const Object* object) {
        Owner o;
        o.identity_ = object;
        o.life_ = object ? object->lifeState() : nullptr;
        return o;
    }
    static Owner Plain(const void* identity) {
        Owner o;
        o.identity_ = identity;
        return o;
    }
    bool alive() const { return !life_ || !life_->destroyed; }
    bool isEngineObject() const { return life_ != nullptr; }
    const void* identity() const { return identity_; }
    bool operator==(const Owner& o) const { return identity_ == o.identity_; }

private:
    const void* identity_ = nullptr;
    std::shared_ptr<LifeState> life_;
};

}  // namespace resident::host
