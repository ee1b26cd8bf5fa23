// A small module of the kind the downloaded main logic is: it registers a
// component type and reaches the resident services through the registry.
#include "core/INotificationCentre.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/Component.h"
#include "startup/GameMgr.h"

namespace {

class ConsumerEntry : public resident::host::Component {
public:
    int posts = 0;
    void Start() override {
        if (auto* nc = resident::GameMgr::NC.get()) {
            nc->Add(resident::host::Owner::Of(this), "Consumer.Ping", std::function<void()>([this] { ++posts; }));
            nc->Post("Consumer.Ping");
        }
    }
};

}  // namespace

extern "C" int ConsumerLogicRegister() {
    resident::host::TypeRegistry::Register<ConsumerEntry>("ConsumerEntry");
    return 1;
}
