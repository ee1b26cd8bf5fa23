/*
 * Keeps the list of sorting layer names as a service of the current engine and translates between
 * names, ids and sort values. Layers are only ever appended, so an id stays valid for as long as
 * that engine's list exists.
 */
#include "host/graphics/SortingLayer.h"

#include <vector>

#include "host/scene/Engine.h"

namespace resident::host {
namespace {
// Ids are positions in this list, so a layer's id is also its value.
struct SortingLayers final : EngineService {
    explicit SortingLayers(Engine&) {}
    std::vector<std::string> names{"Default"};
};

SortingLayers& Layers() {
    return Engine::Current().Service<SortingLayers>();
}
}  // namespace

// The first new name gets id 1, since "Default" holds 0; adding it again returns 1 and leaves the
// list as it was.
int SortingLayer::Add(std::string_view name) {
    if (int id = NameToID(name); id >= 0) return id;
    auto& names = Layers().names;
    names.emplace_back(name);
    return static_cast<int>(names.size()) - 1;
}

int SortingLayer::NameToID(std::string_view name) {
    const auto& names = Layers().names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

std::string SortingLayer::IDToName(int id) {
    const auto& names = Layers().names;
    return id >= 0 && id < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(id)] : std::string();
}

int SortingLayer::GetLayerValueFromID(int id) {
    // Unlike the other lookups, this one also answers when no engine is running, with the value of
    // "Default".
    Engine* engine = Engine::TryCurrent();
    if (!engine) return 0;
    const auto& names = engine->Service<SortingLayers>().names;
    return id >= 0 && id < static_cast<int>(names.size()) ? id : 0;
}

int SortingLayer::layerCount() {
    return static_cast<int>(Layers().names.size());
}

}  // namespace resident::host
