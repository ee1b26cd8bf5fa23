// Sprite atlases and sprites come with downloaded content. The first byte
// picks the loader, the rest is its data: arbitrary bytes must be refused with
// invalid data, or load an atlas whose every sprite can be found by name.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "crates/AssetLoaders.h"
#include "host/Errors.h"
#include "host/graphics/SpriteAtlas.h"

namespace resident {
namespace {

// A sprite's atlas is never found here: the sprite's own data is what is read.
class Context final : public crates::AssetLoadContext {
public:
    explicit Context(host::Object* atlas) : AssetLoadContext("Assets/fuzz/item.sprite"), atlas_(atlas) {}
    host::Object* LoadDependency(std::string_view) override {
        if (!atlas_) throw host::InvalidDataError("no such asset");
        return atlas_;
    }

private:
    host::Object* atlas_;
};

}  // namespace
}  // namespace resident

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    if (size == 0) return 0;
    const bool sprite = data[0] & 1;
    const host::crypto::ByteSpan rest(data + 1, size - 1);
    Context noAtlas(nullptr);
    try {
        auto loaded = (*crates::AssetLoaders::Find(sprite ? "sprite" : "spriteatlas"))(rest, noAtlas);
        auto* atlas = dynamic_cast<host::SpriteAtlas*>(loaded.object);
        if (!sprite && !atlas) std::abort();
        if (atlas)
            for (const auto& each : atlas->sprites())
                if (!atlas->GetSprite(each->name())) std::abort();
    } catch (const host::InvalidDataError&) {
    }
    return 0;
}
