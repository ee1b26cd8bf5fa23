/*
 * Stores a layer's placement per camera preset and puts it back. Mark turns the camera's field of
 * view into an index and writes the record; SetDistance goes the other way, from index to field of
 * view and placement. Both work on the list held by the BackgroudFollow above the item, and do
 * nothing without one.
 */
#include "render/BackgroudItem.h"

#include <string>

#include "host/graphics/Camera.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "host/text/Format.h"
#include "render/BackgroudFollow.h"

namespace resident {

std::int32_t BackgroudItem::PresetOf(float fieldOfView) {
    // The comparison is exact, so 68.5 belongs to no preset.
    if (fieldOfView == 68) return 0;
    if (fieldOfView == 75) return 1;
    if (fieldOfView == 85) return 2;
    return -1;
}

float BackgroudItem::FieldOfViewOf(std::int32_t preset) {
    if (preset == 2) return 85;
    if (preset == 1) return 75;
    // Any number other than 1 or 2 gives the view of preset 0.
    return 68;
}

void BackgroudItem::Mark() {
    auto* follow = GetComponentInParent<BackgroudFollow>(true);
    if (!follow) return;
    // Without a main camera the current Index is kept and the placement is recorded under it.
    if (host::Camera* camera = host::Camera::main()) {
        const std::int32_t preset = PresetOf(camera->fieldOfView);
        // Leaves before Index or the records change.
        if (preset < 0) {
            host::Log::Error("相机视角和预先设置的没对应");
            return;
        }
        Index = preset;
        const host::Transform* parent = transform().parent();
        const host::Transform* grandparent = parent ? parent->parent() : nullptr;
        const std::string name = grandparent ? grandparent->sceneObject().name() : std::string();
        host::Log::Info(host::Format("{0} Index:{1} 相机视角:{2}", name, Index, static_cast<int>(camera->fieldOfView)));
    }
    // An existing record is overwritten, so marking a preset again adds no second entry.
    for (auto& info : follow->CameraDistanceInfos)
        if (info.Index == Index) {
            info.Scale = transform().localScale();
            info.Pos = transform().localPosition();
            return;
        }
    follow->CameraDistanceInfos.push_back({Index, transform().localPosition(), transform().localScale()});
}

void BackgroudItem::SetDistance(std::int32_t dic) {
    auto* follow = GetComponentInParent<BackgroudFollow>(true);
    host::Camera* camera = host::Camera::main();
    if (!follow || !camera) return;
    // Set even when no record matches below; the item then keeps its present placement.
    camera->fieldOfView = FieldOfViewOf(dic);
    for (const auto& info : follow->CameraDistanceInfos)
        if (info.Index == dic) {
            transform().setLocalScale(info.Scale);
            transform().setLocalPosition(info.Pos);
            return;
        }
}

}  // namespace resident
