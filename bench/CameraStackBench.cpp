// What the camera stack and canvas sorting cost when they act: a base-camera
// switch among eight cameras (two decisions, each re-entered through the
// activation hooks it causes) against one decision with nothing to change,
// and a forced renumbering of an effect's 64 renderers against plainly
// setting their 64 orders.
#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"

#include <memory>
#include <string>
#include <vector>

#include "host/graphics/Camera.h"
#include "host/graphics/MeshRenderer.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Canvas.h"
#include "render/CanvasControlRenderer.h"
#include "render/StackedGameCamera.h"

namespace resident {

namespace {

constexpr int kRenderers = 64;

struct Stage {
    Stage() : engine(std::make_unique<host::ManualClock>()) { host::Log::SetConsoleEnabled(false); }
    host::Engine engine;
};

StackedGameCamera* MakeCamera(int index, GameCameraType type, int layer) {
    host::SceneObject* go = host::SceneObject::Create("Camera" + std::to_string(index));
    go->SetActive(false);
    go->AddComponent<host::Camera>();
    auto* stacked = go->AddComponent<StackedGameCamera>();
    stacked->CameraType = type;
    stacked->Layer = layer;
    go->SetActive(true);
    return stacked;
}

// Four bases (layers 1..4) and four overlays; the top base goes off and on again.
StackedGameCamera* EightCameras() {
    StackedGameCamera* top = nullptr;
    for (int i = 0; i < 4; ++i) top = MakeCamera(i, GameCameraType::BaseCamera, i + 1);
    for (int i = 0; i < 4; ++i) MakeCamera(4 + i, GameCameraType::Overlay, i);
    return top;
}

void BM_CameraSwitch(benchmark::State& state) {
    Stage stage;
    StackedGameCamera* top = EightCameras();
    for (auto _ : state) {
        top->SetDisable(true);
        top->SetDisable(false);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CameraSwitch)->Unit(benchmark::kMicrosecond);

void BM_CameraSteadyDecision(benchmark::State& state) {
    Stage stage;
    EightCameras();
    for (auto _ : state) StackedGameCamera::UpdateCameras();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CameraSteadyDecision)->Unit(benchmark::kMicrosecond);

// An effect under a canvas: 64 renderers on four authored levels around the base order.
std::vector<host::MeshRenderer*> Effect(host::SceneObject*& root) {
    host::SceneObject* canvas = host::SceneObject::CreateUI("View");
    canvas->AddComponent<host::Canvas>()->sortingOrder = 100;
    root = host::SceneObject::Create("Fx", &canvas->transform());
    std::vector<host::MeshRenderer*> renderers;
    for (int i = 0; i < kRenderers; ++i) {
        auto* r = host::SceneObject::Create("Part", &root->transform())->AddComponent<host::MeshRenderer>();
        r->sortingOrder = 5 + (i % 4) * 3;
        renderers.push_back(r);
    }
    return renderers;
}

void BM_Renumber(benchmark::State& state) {
    Stage stage;
    host::SceneObject* root = nullptr;
    Effect(root);
    auto* control = root->AddComponent<CanvasControlRenderer>();
    for (auto _ : state) control->ApplyRenderer(root, true);
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_Renumber)->Unit(benchmark::kMicrosecond);

void BM_SetOrders(benchmark::State& state) {
    Stage stage;
    host::SceneObject* root = nullptr;
    std::vector<host::MeshRenderer*> renderers = Effect(root);
    int order = 0;
    for (auto _ : state) {
        for (host::MeshRenderer* r : renderers) r->sortingOrder = ++order;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_SetOrders)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        r.PrintRatio("base-camera switch among 8 cameras / steady decision", "BM_CameraSwitch",
                     "BM_CameraSteadyDecision");
        r.PrintRatio("forced renumbering of 64 renderers / setting their orders", "BM_Renumber", "BM_SetOrders");
    });
}
