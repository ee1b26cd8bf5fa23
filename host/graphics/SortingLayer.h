#pragma once

#include <string>
#include <string_view>

namespace resident::host {

// The named sorting layers renderers and canvases sort by before their
// sorting order. "Default" (id 0) always exists; layers added later draw
// above the earlier ones. The table belongs to the running engine.
class SortingLayer {
public:
    static constexpr int kDefaultId = 0;

    // Appends a layer at the top and returns its id; an existing name keeps its id.
    static int Add(std::string_view name);
    // The id of the layer of that name, or -1.
    static int NameToID(std::string_view name);
    static std::string IDToName(int id);
    // The layer's place from the bottom; unknown ids sort with "Default".
    static int GetLayerValueFromID(int id);
    static int layerCount();
};

}  // namespace resident::host
