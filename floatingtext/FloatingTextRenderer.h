#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "floatingtext/FloatingTextData.h"
#include "host/graphics/PropertyBlock.h"
#include "host/math/Matrix4.h"
#include "host/scene/Component.h"

namespace resident {

namespace host {
class Camera;
class CommandList;
class GpuBuffer;
class Material;
class Mesh;
}  // namespace host

namespace Game::FloatingText {

class DamageTextGlyphAtlas;
class FloatingTextInstance;

enum class FloatingTextBackendPreference : std::int32_t { Auto = 0, StructuredBuffer = 1, Instanced = 2 };
enum class FloatingTextRenderBackend : std::int32_t { Unavailable = 0, StructuredBuffer = 1, Instanced = 2 };

// Draws every live combat-text quad of its manager in a few batched draws:
// either the 52-byte records straight from storage buffers with quads built
// in the vertex shader, or a shared quad mesh instanced with per-instance
// matrices, glyph data and colours. Late in the frame PrepareFrame uploads the
// batches; the render pass of FloatingTextRendererFeature records the draws.
class FloatingTextRenderer final : public host::Component {
public:
    static constexpr int StructuredBatchSize = 256;
    static constexpr int MaxStructuredBatches = 16;
    static constexpr int InstancedBatchSize = 128;
    static constexpr int MaxInstancedBatches = 32;
    static constexpr int VertsPerQuad = 6;
    static constexpr std::string_view InstancedShaderName = "Custom/FloatingTextInstanced";
    static constexpr std::string_view InstancedShaderResource = "FloatingTextInstanced";
    // Our shader for the structured backend; the project hands a material of it to SetMaterials.
    static constexpr std::string_view StructuredShaderName = "Custom/FloatingTextStructured";
    static std::string_view InstancedShaderSource();
    static std::string_view StructuredShaderSource();

    FloatingTextRenderer();
    ~FloatingTextRenderer() override;

    host::Material* StructuredMaterial() const;
    host::Material* InstancedMaterial() const;
    FloatingTextBackendPreference Preference() const { return _preference; }
    void SetPreference(FloatingTextBackendPreference preference);
    host::Camera* TargetCamera() const;
    FloatingTextRenderBackend ActiveBackend() const { return _activeBackend; }
    bool IsBackendAvailable() const { return _activeBackend != FloatingTextRenderBackend::Unavailable; }
    std::int32_t DrawCallCount() const { return _recordedBatchCount; }
    std::int32_t TotalRenderedInstances() const { return _totalRenderedInstances; }
    std::int32_t UploadedBytesThisFrame() const { return _uploadedBytesThisFrame; }
    DamageTextGlyphAtlas* GlyphAtlas() const;

    void Initialize(host::Camera* targetCamera);
    void SetTargetCamera(host::Camera* camera);
    void SetMaterials(host::Material* structured, host::Material* instanced);
    void SetGlyphAtlas(DamageTextGlyphAtlas* glyphAtlas);
    void ApplyGlyphAtlas();
    void ApplyGlyphDataToBlocks(std::span<host::PropertyBlock> blocks);
    void EnsureResources();
    void ResolveBackend();
    void PrepareFrame(std::span<FloatingTextInstance* const> instances, int activeCount);
    void PrepareStructuredBatches(std::span<FloatingTextInstance* const> instances, int activeCount);
    void PrepareInstancedBatches(std::span<FloatingTextInstance* const> instances, int activeCount);
    void RecordCommandsInternal(host::CommandList& cmd);

    static void RegisterActiveRenderer(FloatingTextRenderer* renderer);
    static void UnregisterActiveRenderer(FloatingTextRenderer* renderer);
    static bool HasPreparedRendererForCamera(const host::Camera* cam);
    static void RecordDrawCommands(host::CommandList* cmd, const host::Camera* cam);
    static std::unique_ptr<host::Mesh> CreateQuadMesh();
    static std::span<FloatingTextRenderer* const> ActiveRenderers();

    // What the batches hold, for profiling displays and tests.
    std::span<const host::Vec4> GlyphUvRects() const { return _glyphUvRects; }
    std::span<const host::Vec4> GlyphMetrics() const { return _glyphMetrics; }
    std::span<const host::PropertyBlock> StructuredPropertyBlocks() const { return _structuredPropBlocks; }
    std::span<const host::PropertyBlock> InstancedPropertyBlocks() const { return _instancedPropBlocks; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static std::vector<FloatingTextRenderer*>& s_ActiveRenderers();
    void CreateInstancedMaterial();

    host::Ref<host::Material> _structuredMaterial;
    host::Ref<host::Material> _instancedMaterial;
    std::unique_ptr<host::Material> _autoInstancedMaterial;
    // Set when neither lookup found the instanced shader; cleared when the
    // backend preference changes, which is when another look is worth it.
    bool _instancedShaderMissing = false;
    FloatingTextBackendPreference _preference = FloatingTextBackendPreference::Auto;
    // Weak: the atlas is an asset the game may unload while the renderer lives on.
    host::Ref<DamageTextGlyphAtlas> _glyphAtlas;
    bool _glyphAtlasDirty = true;
    std::array<host::Vec4, 128> _glyphUvRects{};
    std::array<host::Vec4, 128> _glyphMetrics{};
    host::Ref<host::Camera> _targetCamera;
    std::vector<std::unique_ptr<host::GpuBuffer>> _structuredBuffers;
    std::vector<host::PropertyBlock> _structuredPropBlocks;
    std::vector<FloatingTextData> _stagingDataBuffer;
    std::unique_ptr<host::Mesh> _quadMesh;
    std::vector<std::array<host::Matrix4, InstancedBatchSize>> _instancedMatrices;
    std::vector<std::array<host::Vec4, InstancedBatchSize>> _instancedGlyphData;
    std::vector<std::array<host::Vec4, InstancedBatchSize>> _instancedColors;
    std::vector<host::PropertyBlock> _instancedPropBlocks;
    FloatingTextRenderBackend _activeBackend = FloatingTextRenderBackend::Unavailable;
    bool _isInitialized = false;
    std::int32_t _recordedBatchCount = 0;
    std::int32_t _totalRenderedInstances = 0;
    std::int32_t _uploadedBytesThisFrame = 0;
};

}  // namespace Game::FloatingText

}  // namespace resident
