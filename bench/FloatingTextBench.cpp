// One frame of 4096 live combat-text quads mid-animation against the lower
// bound of copying their records, spawning a six-glyph number, and heap
// allocations and draw calls per frame on each backend. Popups live as the
// demo's do (1.2 s or 1.5 s by style), their ages are spread evenly over
// their lives, and every frame the expired ones are replaced so that 4096
// quads stay live. Prints the frame as a ratio of the copy.
#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"
#include "bench/support/Row.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "floatingtext/DamageTextGlyphAtlas.h"
#include "floatingtext/FloatingTextManager.h"
#include "floatingtext/FloatingTextRendererFeature.h"
#include "host/graphics/Camera.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/Material.h"
#include "host/graphics/RenderPipeline.h"
#include "host/graphics/RenderTexture.h"
#include "host/graphics/Shader.h"
#include "host/graphics/Texture2D.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "support/alloc/AllocationCounter.h"

namespace resident {

namespace {
using namespace Game::FloatingText;

constexpr int kQuads = 4096;
constexpr int kGlyphs = 4;
constexpr float kFrame = 1.0f / 60;

// The demo's popups: style and life.
struct Popup {
    FloatingTextAnimationStyle style;
    float life;
};
constexpr Popup kPopups[] = {{FloatingTextAnimationStyle::Standard, 1.2f},
                             {FloatingTextAnimationStyle::HorizontalArc, 1.2f},
                             {FloatingTextAnimationStyle::Critical, 1.5f},
                             {FloatingTextAnimationStyle::Element, 1.2f},
                             {FloatingTextAnimationStyle::SuperCritical, 1.5f}};
constexpr float kLongestLife = 1.5f;

// An engine, a camera into a small target and a manager with an atlas whose
// slots are plain boxes: enough to run the whole frame path for real.
struct Scene {
    std::unique_ptr<host::Engine> engine;
    host::ManualClock* clock = nullptr;
    std::unique_ptr<host::Texture2D> texture;
    std::unique_ptr<DamageTextGlyphAtlas> atlas;
    std::unique_ptr<host::RenderTexture> target;
    std::unique_ptr<host::Material> structured;
    FloatingTextManager* manager = nullptr;

    explicit Scene(FloatingTextBackendPreference preference) {
        host::Log::SetConsoleEnabled(false);
        auto c = std::make_unique<host::ManualClock>();
        clock = c.get();
        engine = std::make_unique<host::Engine>(std::move(c));
        engine->uncapped = true;
        host::Image white(8, 8, 4);
        std::memset(white.pixels.data(), 255, white.pixels.size());
        texture = std::make_unique<host::Texture2D>(white);
        std::vector<DamageTextGlyph> glyphs;
        for (std::uint32_t id = 0; id < 41; ++id) {
            DamageTextGlyph g;
            g.glyphId = id;
            g.character = id < 10 ? static_cast<char16_t>(u'0' + id) : 0;
            g.sizeScale = {0.6f, 1};
            g.advance = 0.7f;
            g.uvRect = {0, 0, 1, 1};
            g.renderMode = id < 38 ? GlyphRenderMode::SharedSdfGlyph : GlyphRenderMode::ColorSprite;
            glyphs.push_back(g);
        }
        atlas = std::make_unique<DamageTextGlyphAtlas>();
        atlas->SetBuildData("bench", 5, "", texture.get(), texture.get(), glyphs, {});
        target = std::make_unique<host::RenderTexture>(256, 144);
        structured = std::make_unique<host::Material>(host::Shader::Find(FloatingTextRenderer::StructuredShaderName));
        engine->Service<host::RenderPipeline>().AddFeature(std::make_unique<FloatingTextRendererFeature>());
        auto* camObject = host::SceneObject::Create("BattleCamera");
        camObject->transform().setPosition({0, 0, -10});
        auto* camera = camObject->AddComponent<host::Camera>();
        camera->targetTexture = target.get();
        manager = host::SceneObject::Create("FloatingText")->AddComponent<FloatingTextManager>(kQuads, kQuads);
        manager->SetTargetCamera(camera);
        manager->Renderer()->SetMaterials(structured.get(), nullptr);
        manager->Renderer()->SetPreference(preference);
        manager->SetGlyphAtlas(atlas.get());
    }
    // Spawns popups until `quads` are live, cycling through the demo's styles.
    void SpawnUpTo(int quads) {
        while (manager->ActiveInstanceCount() + kGlyphs <= quads) {
            const Popup& popup = kPopups[spawned % std::size(kPopups)];
            manager->CreateDamageText({static_cast<float>(spawned % 7), 0, 0}, u"1234", {1, 0.8f, 0.6f, 1}, 1,
                                      popup.life, popup.style, 0, spawned % 2 ? 1.0f : -1.0f, {}, {}, 0, 0);
            ++spawned;
        }
    }
    // Spawns at an even rate over the longest life, so that ages end up spread
    // across every life, then tops up to 4096 live quads.
    void Fill() {
        const int frames = static_cast<int>(kLongestLife / kFrame) + 1;
        for (int f = 1; f <= frames; ++f) {
            manager->Pool()->UpdateAndRecycleFinished(kFrame);
            SpawnUpTo(kQuads * f / frames);
        }
        SpawnUpTo(kQuads);
    }
    int spawned = 0;
    // A whole engine frame (the manager's update, late update and the render
    // pass), then the respawns.
    void RunFrame() {
        clock->Advance(1.0 / 60);
        engine->RunFrame();
        SpawnUpTo(kQuads);
    }
};

void BM_Frame4096(benchmark::State& state) {
    Scene scene(FloatingTextBackendPreference::StructuredBuffer);
    scene.Fill();
    FloatingTextPool& pool = *scene.manager->Pool();
    FloatingTextRenderer& renderer = *scene.manager->Renderer();
    const int spawnedBefore = scene.spawned;
    long allocations = 0;
    // Timed: the update with its sweep, and the preparation; the respawns
    // that keep the count steady are not (BM_SpawnSixGlyphNumber times those).
    for (auto _ : state) {
        long before = host::test::HeapAllocations();
        auto start = std::chrono::steady_clock::now();
        pool.UpdateAndRecycleFinished(kFrame);
        renderer.PrepareFrame(pool.AllInstances(), pool.ActiveCount());
        auto end = std::chrono::steady_clock::now();
        allocations += host::test::HeapAllocations() - before;
        benchmark::DoNotOptimize(renderer.TotalRenderedInstances());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        scene.SpawnUpTo(kQuads);
    }
    state.counters["quads"] = pool.ActiveCount();
    state.counters["popups_spawned_per_frame"] =
        static_cast<double>(scene.spawned - spawnedBefore) / static_cast<double>(state.iterations());
    state.counters["heap_allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * kQuads * FloatingTextData::GetSize());
}
BENCHMARK(BM_Frame4096)->UseManualTime();

void BM_Memcpy4096Records(benchmark::State& state) {
    std::vector<FloatingTextData> from(kQuads), to(kQuads);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kQuads * sizeof(FloatingTextData));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kQuads * FloatingTextData::GetSize());
}
BENCHMARK(BM_Memcpy4096Records);

void BM_SpawnSixGlyphNumber(benchmark::State& state) {
    Scene scene(FloatingTextBackendPreference::StructuredBuffer);
    for (auto _ : state) {
        if (scene.manager->ActiveInstanceCount() + 6 > kQuads) {
            state.PauseTiming();
            scene.manager->Pool()->ClearAll();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(scene.manager->CreateDamageText(
            {}, u"123456", {1, 1, 1, 1}, 1, 1, FloatingTextAnimationStyle::Critical, 0, 1, {}, {}, 0, 0));
    }
}
BENCHMARK(BM_SpawnSixGlyphNumber);

// Whole engine frames (update, sweep, preparation, render pass) after warm-up.
void FrameCounters(benchmark::State& state, FloatingTextBackendPreference preference) {
    Scene scene(preference);
    scene.Fill();
    for (int i = 0; i < 5; ++i) scene.RunFrame();
    long allocations = 0;
    for (auto _ : state) {
        long before = host::test::HeapAllocations();
        scene.RunFrame();
        allocations += host::test::HeapAllocations() - before;
    }
    state.counters["heap_allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["draw_calls"] = scene.manager->Renderer()->DrawCallCount();
    state.counters["quads"] = scene.manager->Renderer()->TotalRenderedInstances();
}
void BM_EngineFrameStructured(benchmark::State& state) {
    FrameCounters(state, FloatingTextBackendPreference::StructuredBuffer);
}
void BM_EngineFrameInstanced(benchmark::State& state) {
    FrameCounters(state, FloatingTextBackendPreference::Instanced);
}
BENCHMARK(BM_EngineFrameStructured)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineFrameInstanced)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        const auto* structured = r.Find("BM_EngineFrameStructured");
        const auto* instanced = r.Find("BM_EngineFrameInstanced");
        if (structured && instanced) {
            std::printf("draw calls for %d quads: structured %.0f, instanced %.0f\n", kQuads,
                        structured->counters.at("draw_calls"), instanced->counters.at("draw_calls"));
            std::printf("heap allocations per frame after warm-up: structured %.2f, instanced %.2f\n",
                        structured->counters.at("heap_allocs_per_frame"),
                        instanced->counters.at("heap_allocs_per_frame"));
        }
        r.PrintRatio("spawn six-glyph number / memcpy of " + std::to_string(kQuads) + " records",
                     "BM_SpawnSixGlyphNumber", "BM_Memcpy4096Records", "%.4f");
        if (const auto* frame = r.Find("BM_Frame4096"))
            std::printf(
                "floating text frame: %.0f live quads, %.1f popups spawned and %.2f heap allocations per frame\n",
                frame->counters.at("quads"), frame->counters.at("popups_spawned_per_frame"),
                frame->counters.at("heap_allocs_per_frame"));
        bench::PrintRow(r, "floating text 4096", "BM_Frame4096", "BM_Memcpy4096Records");
    });
}
