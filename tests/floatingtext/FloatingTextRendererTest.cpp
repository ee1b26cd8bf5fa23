/*
 * Checks how the renderer turns live quads into draw batches for its two backends, how it picks a
 * backend, and how it rebuilds its glyph tables. Several tests fill a pool, pass its slots to
 * PrepareFrame, then read the renderer's counters or the commands recorded for a camera. Device
 * capabilities and built-in shaders are reached through static calls and outlive a test, so tests
 * that alter them put them back for those that follow.
 */
#include <gtest/gtest.h>

#include <vector>

#include "floatingtext/FloatingTextPool.h"
#include "floatingtext/ManagerFixture.h"
#include "host/graphics/CommandList.h"
#include "support/alloc/AllocationCounter.h"

namespace resident::Game::FloatingText {
namespace {

class FloatingTextRendererTest : public test::ManagerFixture {
protected:
    // `n` live quads, handed straight to the renderer.
    void Prepare(int n) {
        // Replaces the pool of an earlier call. A failed allocation ends only this helper, because
        // a fatal assertion returns from the function it stands in.
        pool = std::make_unique<FloatingTextPool>(n);
        std::vector<FloatingTextInstance*> out(static_cast<std::size_t>(n));
        ASSERT_TRUE(pool->TryAllocateAtomic(n, out, 0));
        for (auto* q : out) q->Activate({}, {}, 1, {1, 1, 1, 1}, {1, 1}, 1, {}, 0, 1, {}, {});
        renderer->PrepareFrame(pool->AllInstances(), n);
    }
    // The two kinds of command count in different units: vertices for a procedural draw, instances
    // otherwise.
    std::vector<int> RecordedCounts() {
        host::CommandList list;
        FloatingTextRenderer::RecordDrawCommands(&list, camera);
        std::vector<int> counts;
        for (const auto& c : list.commands())
            counts.push_back(c.kind == host::CommandList::Kind::Procedural ? c.vertexCount : c.instanceCount);
        return counts;
    }
    std::unique_ptr<FloatingTextPool> pool;
};

TEST_F(FloatingTextRendererTest, StructuredBatchesOf256) {
    // 300 quads split into 256 and 44. At six vertices a quad that records 1536 and 264 vertices,
    // and 15600 bytes come to 52 for each quad.
    Prepare(300);
    EXPECT_EQ(renderer->DrawCallCount(), 2);
    EXPECT_EQ(renderer->TotalRenderedInstances(), 300);
    EXPECT_EQ(renderer->UploadedBytesThisFrame(), 15600);
    EXPECT_EQ(RecordedCounts(), (std::vector<int>{1536, 264}));
    EXPECT_NE(renderer->StructuredPropertyBlocks()[1].GetBuffer("_TextDataBuffer"), nullptr);
}

TEST_F(FloatingTextRendererTest, InstancedBatchesOf128) {
    renderer->SetPreference(FloatingTextBackendPreference::Instanced);
    ASSERT_EQ(renderer->ActiveBackend(), FloatingTextRenderBackend::Instanced);
    // 300 quads make two full batches of 128 and one of 44.
    Prepare(300);
    EXPECT_EQ(renderer->DrawCallCount(), 3);
    EXPECT_EQ(renderer->UploadedBytesThisFrame(), 28896);
    EXPECT_EQ(RecordedCounts(), (std::vector<int>{128, 128, 44}));
    EXPECT_TRUE(renderer->InstancedMaterial()->enableInstancing);
    EXPECT_EQ(renderer->InstancedMaterial()->name(), "FloatingTextInstanced_AutoCreated");
    // The last batch holds 44 quads, yet its array has the full length of 128. The draw's instance
    // count, not the array length, tells how many entries are in use.
    auto glyph = renderer->InstancedPropertyBlocks()[2].GetVectorArray("_TextGlyphData");
    ASSERT_EQ(glyph.size(), 128u);
    EXPECT_EQ(glyph[0].y, 1.0f);  // slot id
}

TEST_F(FloatingTextRendererTest, DrawsAtMost4096Quads) {
    // The pool really holds 5000 live quads, so the cap comes from the renderer: 4096 quads are 16
    // batches of 256 or 32 of 128.
    Prepare(5000);
    EXPECT_EQ(renderer->TotalRenderedInstances(), 4096);
    EXPECT_EQ(renderer->DrawCallCount(), 16);
    renderer->SetPreference(FloatingTextBackendPreference::Instanced);
    renderer->PrepareFrame(pool->AllInstances(), 5000);
    EXPECT_EQ(renderer->TotalRenderedInstances(), 4096);
    EXPECT_EQ(renderer->DrawCallCount(), 32);
}

// One row of the backend table: what the device and materials offer, what is asked for and what
// must come out. The name becomes part of the test's name, so it has to be unique and made of
// letters, digits or underscores.
struct BackendCase {
    const char* name;
    bool compute;
    bool instancing;
    bool structuredMaterial;
    FloatingTextBackendPreference preference;
    FloatingTextRenderBackend expected;
};

class BackendResolutionTest : public test::ManagerFixture, public ::testing::WithParamInterface<BackendCase> {};

TEST_P(BackendResolutionTest, PicksTheUsableBackend) {
    const BackendCase& c = GetParam();
    // Starts from the real capabilities so that just these two flags are set by the case. The
    // component is created and resolved while the override is in force.
    host::DeviceCapabilities caps = host::GraphicsDevice::Capabilities();
    caps.supportsComputeShaders = c.compute;
    caps.supportsInstancing = c.instancing;
    host::GraphicsDevice::OverrideCapabilities(caps);
    auto* other = host::SceneObject::Create("Other")->AddComponent<FloatingTextRenderer>();
    if (c.structuredMaterial) other->SetMaterials(structured.get(), nullptr);
    other->SetPreference(c.preference);
    other->ResolveBackend();
    // Drops the override before the check, so the tests that follow see the real device again.
    host::GraphicsDevice::OverrideCapabilities(std::nullopt);
    EXPECT_EQ(other->ActiveBackend(), c.expected);
}

using P = FloatingTextBackendPreference;
using B = FloatingTextRenderBackend;
// Auto falls back from structured to instanced when compute or the structured material is absent.
// An explicit preference does not fall back: StructuredNoCompute could use instancing and still
// ends as Unavailable.
INSTANTIATE_TEST_SUITE_P(
    Devices, BackendResolutionTest,
    ::testing::Values(BackendCase{"AutoFull", true, true, true, P::Auto, B::StructuredBuffer},
                      BackendCase{"AutoNoCompute", false, true, true, P::Auto, B::Instanced},
                      BackendCase{"AutoNoStructuredMaterial", true, true, false, P::Auto, B::Instanced},
                      BackendCase{"StructuredNoCompute", false, true, true, P::StructuredBuffer, B::Unavailable},
                      BackendCase{"InstancedNoInstancing", true, false, true, P::Instanced, B::Unavailable},
                      BackendCase{"AutoNothing", false, false, true, P::Auto, B::Unavailable}),
    [](const ::testing::TestParamInfo<BackendCase>& p) { return p.param.name; });

TEST_F(FloatingTextRendererTest, MissingShaderLeavesTheInstancedBackendUnusable) {
    // Copied before the removal, since the text is needed to register the shader again.
    std::string source(FloatingTextRenderer::InstancedShaderSource());
    host::Shader::RemoveBuiltIn(FloatingTextRenderer::InstancedShaderName);
    // The component is created while the shader is gone. The shader is back before the checks, so
    // a null material shows that the failed lookup still stands. No structured material is set
    // either, which leaves no usable backend.
    auto* other = host::SceneObject::Create("Other")->AddComponent<FloatingTextRenderer>();
    host::Shader::RegisterBuiltIn(std::string(FloatingTextRenderer::InstancedShaderName), source);
    EXPECT_EQ(other->InstancedMaterial(), nullptr);
    EXPECT_EQ(other->ActiveBackend(), FloatingTextRenderBackend::Unavailable);
}

// Takes the built-in instanced shader away; puts it back at the latest when
// the test ends, as later tests need it.
class InstancedShaderRemoved {
public:
    // Members are initialised before this body runs, so source_ has its copy of the text before
    // the removal.
    InstancedShaderRemoved() { host::Shader::RemoveBuiltIn(FloatingTextRenderer::InstancedShaderName); }
    ~InstancedShaderRemoved() { Restore(); }
    // Runs twice when a test calls it itself, as the destructor calls it again. The second call
    // registers the same text under the same name.
    void Restore() { host::Shader::RegisterBuiltIn(std::string(FloatingTextRenderer::InstancedShaderName), source_); }

private:
    std::string source_{FloatingTextRenderer::InstancedShaderSource()};
};

TEST_F(FloatingTextRendererTest, AMissingInstancedShaderIsLookedForOnceNotEveryFrame) {
    InstancedShaderRemoved removed;
    auto* other = host::SceneObject::Create("Other")->AddComponent<FloatingTextRenderer>();
    other->SetTargetCamera(camera);
    other->SetMaterials(structured.get(), nullptr);
    ASSERT_EQ(other->ActiveBackend(), FloatingTextRenderBackend::StructuredBuffer);
    Prepare(10);
    // Two warm-up frames let one-time allocations happen before the count is taken.
    other->PrepareFrame(pool->AllInstances(), 10);
    other->PrepareFrame(pool->AllInstances(), 10);

    const long before = host::test::HeapAllocations();
    other->PrepareFrame(pool->AllInstances(), 10);
    EXPECT_EQ(host::test::HeapAllocations(), before) << "a frame with the shader missing allocates nothing";
    EXPECT_EQ(other->TotalRenderedInstances(), 10);

    // A change of backend preference is the moment to look again.
    removed.Restore();
    // The shader is registered again, but a plain frame does not look for it.
    other->PrepareFrame(pool->AllInstances(), 10);
    EXPECT_EQ(other->InstancedMaterial(), nullptr);
    // After the change of preference and one frame the material exists, although the structured
    // backend is the one asked for.
    other->SetPreference(FloatingTextBackendPreference::StructuredBuffer);
    other->PrepareFrame(pool->AllInstances(), 10);
    ASSERT_NE(other->InstancedMaterial(), nullptr);
    EXPECT_EQ(other->InstancedMaterial()->name(), "FloatingTextInstanced_AutoCreated");
    other->SetPreference(FloatingTextBackendPreference::Instanced);
    EXPECT_EQ(other->ActiveBackend(), FloatingTextRenderBackend::Instanced);
}

TEST_F(FloatingTextRendererTest, RecordsOnlyForItsCamera) {
    host::Camera* elsewhere = MakeCamera("UICamera", target.get());
    Prepare(10);
    EXPECT_TRUE(FloatingTextRenderer::HasPreparedRendererForCamera(camera));
    EXPECT_FALSE(FloatingTextRenderer::HasPreparedRendererForCamera(elsewhere));
    // Recording is a static call that selects renderers by camera, so the list for the other
    // camera stays empty.
    host::CommandList list;
    FloatingTextRenderer::RecordDrawCommands(&list, elsewhere);
    EXPECT_TRUE(list.commands().empty());
    // A null list has to be accepted; this step passes if the call returns.
    FloatingTextRenderer::RecordDrawCommands(nullptr, camera);
}

TEST_F(FloatingTextRendererTest, DisabledRendererPreparesNothing) {
    Prepare(10);
    // Disabling drops the prepared draws at once, and a PrepareFrame while disabled leaves the
    // counters at zero.
    renderer->setEnabled(false);
    EXPECT_EQ(renderer->DrawCallCount(), 0);
    renderer->PrepareFrame(pool->AllInstances(), 10);
    EXPECT_EQ(renderer->TotalRenderedInstances(), 0);
    EXPECT_FALSE(FloatingTextRenderer::HasPreparedRendererForCamera(camera));
}

TEST_F(FloatingTextRendererTest, ChangingTheAtlasRebuildsBothTables) {
    EXPECT_FLOAT_EQ(renderer->GlyphMetrics()[41].x, 1.0f);
    EXPECT_FLOAT_EQ(renderer->GlyphMetrics()[38].z, 1.0f);  // ColorSprite
    auto glyphs = test::ValidGlyphs();
    // Keeps entries 0 to 40, so the new atlas has no glyph 41. The old metrics of that glyph,
    // checked above, must become zero and not linger in the table.
    glyphs.resize(41);
    glyphs[5].sizeScale = {3, 4};
    glyphs.push_back(test::Glyph(200, u'Z', GlyphRenderMode::LanguageSdfGlyph));
    test::AtlasFixture other(glyphs);
    manager->SetGlyphAtlas(other.atlas.get());
    EXPECT_EQ(renderer->GlyphMetrics()[5], (host::Vec4{3, 4, 2, 0.7f}));
    EXPECT_EQ(renderer->GlyphMetrics()[41], host::Vec4{});
    // Each block carries its own texture and metrics, so one missed by the rebuild would go on
    // drawing with the old atlas.
    for (const auto& block : renderer->InstancedPropertyBlocks()) {
        EXPECT_EQ(block.GetTexture("_TdSharedAtlas"), other.shared.get());
        EXPECT_EQ(block.GetVectorArray("_GlyphMetrics")[5].x, 3.0f);
    }
    // Without an atlas the blocks get a white texture, a width of 1 and zero metrics in place of
    // the old values.
    manager->SetGlyphAtlas(nullptr);
    const auto& block = renderer->StructuredPropertyBlocks()[0];
    EXPECT_EQ(block.GetTexture("_TdLanguageAtlas"), host::Texture2D::white());
    EXPECT_EQ(block.GetFloat("_TdLanguageTextureWidth"), 1.0f);
    EXPECT_EQ(block.GetVectorArray("_GlyphMetrics")[5], host::Vec4{});
}

TEST_F(FloatingTextRendererTest, UnloadedAtlasIsNotReadAgain) {
    {
        // Destroyed at the end of this scope while it is still set on the manager.
        test::AtlasFixture unloaded;
        manager->SetGlyphAtlas(unloaded.atlas.get());
    }
    // The renderer has to report the destroyed atlas as null, or the rebuild below would read
    // freed memory.
    EXPECT_EQ(renderer->GlyphAtlas(), nullptr);
    renderer->SetMaterials(structured.get(), nullptr);  // rebuilds the tables
    const auto& block = renderer->StructuredPropertyBlocks()[0];
    EXPECT_EQ(block.GetTexture("_TdLanguageAtlas"), host::Texture2D::white());
    EXPECT_EQ(block.GetVectorArray("_GlyphMetrics")[5], host::Vec4{});
}

}  // namespace
}  // namespace resident::Game::FloatingText
