/*
 * Batches live floating-text quads into GPU data once per frame and later records their draws for
 * a camera. PrepareFrame picks the path chosen by ResolveBackend, fills that path's buffers or
 * arrays and property blocks, and leaves a batch count and an instance total. RecordDrawCommands
 * then finds renderers by camera in a static list and replays those two numbers as draws, so
 * preparation has to come before the render pass. Glyph rectangles and sizes travel separately, as
 * 128-entry tables that ApplyGlyphAtlas rebuilds when the atlas or a material changes.
 */
#include "floatingtext/FloatingTextRenderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "floatingtext/DamageTextGlyphAtlas.h"
#include "floatingtext/FloatingTextInstance.h"
#include "host/graphics/Camera.h"
#include "host/graphics/CommandList.h"
#include "host/graphics/GpuBuffer.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/Material.h"
#include "host/graphics/Mesh.h"
#include "host/graphics/Shader.h"
#include "host/graphics/Texture2D.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace resident::Game::FloatingText {
namespace {

// Inputs both backends share: glyph tables, atlases and SDF parameters.
constexpr std::string_view kCommon = R"(
#pragma blend alpha
#pragma zwrite off
#pragma ztest off
uniform mat4 host_MatrixVP;
uniform vec4 _GlyphUvRects[128];
uniform vec4 _GlyphMetrics[128];
struct Quad { vec3 centre; vec2 scale; uint slot; uint flags; vec4 colour; float progress; };
#ifdef VERTEX
out vec2 vUv;
out vec2 vLocal;
out vec4 vColour;
flat out uint vMode;
flat out uint vFlags;
out float vProgress;
const vec2 kCorners[4] = vec2[](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(-0.5, 0.5), vec2(0.5, 0.5));
const vec2 kUvs[4] = vec2[](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 1.0));
// The record's scale is relative to the slot's size; quads face the camera.
void EmitQuad(Quad q, int corner, vec3 right, vec3 up) {
    vec4 metrics = _GlyphMetrics[q.slot & 127u];
    vec4 rect = _GlyphUvRects[q.slot & 127u];
    vec2 size = q.scale * metrics.xy;
    vec2 c = kCorners[corner];
    if ((q.flags & 128u) != 0u) c.x += c.y * 0.22;
    vec3 world = q.centre + right * (c.x * size.x) + up * (c.y * size.y);
    gl_Position = host_MatrixVP * vec4(world, 1.0);
    vUv = rect.xy + kUvs[corner] * rect.zw;
    vLocal = kUvs[corner];
    vColour = q.colour;
    vMode = uint(metrics.z + 0.5);
    vFlags = q.flags;
    vProgress = q.progress;
    if (q.colour.a <= 0.0 || size.x == 0.0 || size.y == 0.0) gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _TdSharedAtlas;
uniform sampler2D _TdLanguageAtlas;
uniform float _TdFaceDilate;
uniform float _TdOutlineWidth;
uniform float _TdScaleRatioA;
uniform float _TdOutlineSoftness;
uniform float _TdSharpness;
uniform vec4 _TdOutlineColor;
uniform float _GlobalTime;
in vec2 vUv;
in vec2 vLocal;
in vec4 vColour;
flat in uint vMode;
flat in uint vFlags;
in float vProgress;
out vec4 fragColour;
vec3 FaceColour() {
    vec3 c = vColour.rgb;
    if ((vFlags & 256u) != 0u) c *= mix(vec3(1.0, 0.35, 0.1), vec3(1.0, 0.95, 0.45), vLocal.y);
    if ((vFlags & 512u) != 0u) c *= mix(vec3(0.55, 0.1, 0.9), vec3(1.0, 0.55, 0.9), vLocal.y);
    if ((vFlags & 1u) != 0u) c = min(c * (1.1 + 0.1 * sin(_GlobalTime * 12.0)), vec3(1.0));
    return c;
}
void main() {
    if (vMode == 1u) {
        vec4 sprite = texture(_TdSharedAtlas, vUv) * vColour;
        if (sprite.a < 0.004) discard;
        fragColour = sprite;
        return;
    }
    float d = (vMode == 2u ? texture(_TdSharedAtlas, vUv) : texture(_TdLanguageAtlas, vUv)).a - 0.5;
    float aa = max(fwidth(d), 1e-4) * (1.0 - clamp(_TdSharpness, -1.0, 0.9));
    float bold = (vFlags & 32u) != 0u ? 0.06 : 0.0;
    float faceEdge = -(_TdFaceDilate * _TdScaleRatioA * 0.5 + bold);
    float outlineEdge = faceEdge - _TdOutlineWidth * _TdScaleRatioA * 0.5;
    float face = smoothstep(faceEdge - aa, faceEdge + aa, d);
    float outline = smoothstep(outlineEdge - aa - _TdOutlineSoftness, outlineEdge + aa, d) * _TdOutlineColor.a;
    float alpha = max(face, outline) * vColour.a;
    if (alpha < 0.004) discard;
    fragColour = vec4(mix(_TdOutlineColor.rgb, FaceColour(), face), alpha);
}
#endif
)";

// The instance matrix serves as a container here: the centre is read from its last column and the
// scale from its diagonal. Slot and flags arrive as floats, and adding 0.5 before truncating
// recovers the integer. The sign of the mesh position selects the corner, so (0.5, -0.5) gives 1
// and (-0.5, 0.5) gives 2, matching kCorners. The arrays hold 128 entries and must stay as long as
// InstancedBatchSize.
constexpr std::string_view kInstancedVertex = R"(
uniform mat4 host_InstanceMatrices[128];
uniform vec4 _TextGlyphData[128];
uniform vec4 _TextColorData[128];
uniform vec4 _TextCameraRight;
uniform vec4 _TextCameraUp;
#ifdef VERTEX
layout(location = 0) in vec3 position;
void main() {
    mat4 m = host_InstanceMatrices[gl_InstanceID];
    vec4 g = _TextGlyphData[gl_InstanceID];
    Quad q;
    q.centre = m[3].xyz;
    q.scale = vec2(m[0][0], m[1][1]);
    q.slot = uint(g.y + 0.5);
    q.flags = uint(g.w + 0.5);
    q.colour = _TextColorData[gl_InstanceID];
    q.progress = g.z;
    int corner = (position.x > 0.0 ? 1 : 0) + (position.y > 0.0 ? 2 : 0);
    EmitQuad(q, corner, _TextCameraRight.xyz, _TextCameraUp.xyz);
}
#endif
)";

// Records are 13 words: worldPos(3) lifeTime uvOffset(2) scale(2) rotation
// animProgress packedColor charIndex effectFlags.
constexpr std::string_view kStructuredVertex = R"(
uniform mat4 host_MatrixV;
layout(std430) readonly buffer _TextDataBuffer { uint _Words[]; };
#ifdef VERTEX
const int kOrder[6] = int[](0, 2, 1, 2, 3, 1);
float F(int i) { return uintBitsToFloat(_Words[i]); }
void main() {
    int b = (gl_VertexID / 6) * 13;
    uint rgba = _Words[b + 10];
    Quad q;
    q.centre = vec3(F(b), F(b + 1), F(b + 2));
    q.scale = vec2(F(b + 6), F(b + 7));
    q.progress = F(b + 9);
    q.colour = vec4((rgba >> 24) & 255u, (rgba >> 16) & 255u, (rgba >> 8) & 255u, rgba & 255u) / 255.0;
    q.slot = _Words[b + 11];
    q.flags = _Words[b + 12];
    vec3 right = vec3(host_MatrixV[0][0], host_MatrixV[1][0], host_MatrixV[2][0]);
    vec3 up = vec3(host_MatrixV[0][1], host_MatrixV[1][1], host_MatrixV[2][1]);
    EmitQuad(q, kOrder[gl_VertexID % 6], right, up);
}
#endif
)";

// The shared part goes first because the vertex stage uses Quad and EmitQuad, which GLSL needs
// declared before use. The string is built on the first call, so it is ready even during static
// initialisation.
const std::string& InstancedSource() {
    static const std::string source = std::string(kCommon) + std::string(kInstancedVertex);
    return source;
}

// This variant needs no vertex buffer: six consecutive vertex ids form one quad. Vertex 8 belongs
// to record 8 / 6 = 1, whose words start at 13, and takes corner kOrder[2] = 1. The word offsets
// in the shader must change together with the layout of FloatingTextData.
const std::string& StructuredSource() {
    static const std::string source = std::string(kCommon) + std::string(kStructuredVertex);
    return source;
}

// Both shaders are built in, so the renderer finds them without an application folder.
const bool kShadersRegistered = [] {
    host::Shader::RegisterBuiltIn(std::string(FloatingTextRenderer::InstancedShaderName), InstancedSource());
    host::Shader::RegisterBuiltIn(std::string(FloatingTextRenderer::StructuredShaderName), StructuredSource());
    return true;
}();

// The records of the first `count` quads, one after another as the shader reads them.
void CopyRecords(std::span<FloatingTextInstance* const> quads, int count, std::byte* out) {
    // Instances are reached through pointers and may lie far apart in memory, so the record eight
    // places ahead is requested early.
    constexpr std::size_t kAhead = 8;
    const auto n = static_cast<std::size_t>(count);
    for (std::size_t j = 0; j < n; ++j) {
        // The bound is the whole span, not count, so near the end of a batch this already warms
        // the next one: with 256 quads per batch, j = 248 fetches quad 256.
        if (j + kAhead < quads.size()) __builtin_prefetch(&quads[j + kAhead]->Data);
        std::memcpy(out + j * sizeof(FloatingTextData), &quads[j]->Data, sizeof(FloatingTextData));
    }
}

// Rounds up so that a partly filled batch still counts: 300 quads at 256 each give (300 + 255) /
// 256 = 2. Quads beyond max * size are left out; both backends reach that limit at 4096, as 16 *
// 256 or 32 * 128.
int BatchCount(int n, int size, int max) {
    return std::min((n + size - 1) / size, max);
}
}  // namespace

std::string_view FloatingTextRenderer::InstancedShaderSource() {
    return InstancedSource();
}
std::string_view FloatingTextRenderer::StructuredShaderSource() {
    return StructuredSource();
}

// Creates no GPU resources; those wait for Initialize. The shaders are registered by the static
// initialiser above, not by this call.
FloatingTextRenderer::FloatingTextRenderer() {
    (void)kShadersRegistered;
}

// The active list holds raw pointers, so a renderer has to leave it before its memory goes, even
// if OnDisable never ran.
FloatingTextRenderer::~FloatingTextRenderer() {
    UnregisterActiveRenderer(this);
}

// Built on first use, with room for four renderers before the vector has to grow.
std::vector<FloatingTextRenderer*>& FloatingTextRenderer::s_ActiveRenderers() {
    static std::vector<FloatingTextRenderer*> renderers = [] {
        std::vector<FloatingTextRenderer*> v;
        v.reserve(4);
        return v;
    }();
    return renderers;
}

// The span points into the live list, so registering or unregistering a renderer can invalidate
// it. Fetch it again after such a call instead of keeping it.
std::span<FloatingTextRenderer* const> FloatingTextRenderer::ActiveRenderers() {
    return s_ActiveRenderers();
}

host::Material* FloatingTextRenderer::StructuredMaterial() const {
    return _structuredMaterial.get();
}
host::Material* FloatingTextRenderer::InstancedMaterial() const {
    return _instancedMaterial.get();
}
host::Camera* FloatingTextRenderer::TargetCamera() const {
    return _targetCamera.get();
}
DamageTextGlyphAtlas* FloatingTextRenderer::GlyphAtlas() const {
    return _glyphAtlas.get();
}

// Clearing the missing flag lets the next EnsureResources repeat the shader lookup. Setting the
// current preference again does nothing and so does not trigger a new lookup.
void FloatingTextRenderer::SetPreference(FloatingTextBackendPreference preference) {
    if (preference == _preference) return;
    _preference = preference;
    _instancedShaderMissing = false;
    ResolveBackend();
}

void FloatingTextRenderer::RegisterActiveRenderer(FloatingTextRenderer* renderer) {
    if (!renderer) return;
    auto& list = s_ActiveRenderers();
    // Initialize, OnEnable and SetTargetCamera can each register the same renderer. A second entry
    // would make RecordDrawCommands draw its text twice.
    if (std::find(list.begin(), list.end(), renderer) == list.end()) list.push_back(renderer);
}

// Erasing a renderer that is not listed has no effect, so disabling, destroying and destructing
// may each call this in turn.
void FloatingTextRenderer::UnregisterActiveRenderer(FloatingTextRenderer* renderer) {
    std::erase(s_ActiveRenderers(), renderer);
}

// A disabled renderer just stores the camera, and OnEnable registers it later. Passing null while
// a camera is set takes the renderer off the list until it gets another one.
void FloatingTextRenderer::SetTargetCamera(host::Camera* camera) {
    if (_targetCamera.Is(camera) || (!camera && !_targetCamera)) return;
    UnregisterActiveRenderer(this);
    _targetCamera = camera;
    if (camera && enabled()) RegisterActiveRenderer(this);
}

// Runs once; until OnDestroy resets the flag, later calls ignore their argument, and a camera
// change goes through SetTargetCamera. The camera is the argument if given, else one set earlier,
// else a camera component on the same object, else the main camera.
void FloatingTextRenderer::Initialize(host::Camera* targetCamera) {
    if (_isInitialized) return;
    if (targetCamera) {
        SetTargetCamera(targetCamera);
    } else if (!_targetCamera) {
        host::Camera* own = GetComponent<host::Camera>();
        SetTargetCamera(own ? own : host::Camera::main());
    }
    // A camera set before this call skips the branches above, so registration is repeated here.
    if (_targetCamera) RegisterActiveRenderer(this);
    // Resources come first because ResolveBackend tests for the instanced material that this call
    // may create.
    EnsureResources();
    ResolveBackend();
    _isInitialized = true;
}

void FloatingTextRenderer::OnEnable() {
    Initialize(nullptr);
    // On a second enable Initialize returns at once, so this line is what puts the renderer back
    // after OnDisable removed it.
    if (_targetCamera) RegisterActiveRenderer(this);
}

void FloatingTextRenderer::OnDisable() {
    UnregisterActiveRenderer(this);
    // Recording stops at a batch count of zero, so batches from before the disable are not drawn
    // again. Buffers and mesh are kept for the next enable.
    _recordedBatchCount = 0;
    _totalRenderedInstances = 0;
}

// Leaving the list first means that no render pass can reach the renderer through it while its
// buffers are released. The emptied vector and mesh pointer are the conditions EnsureResources
// checks, so a later initialisation builds them anew.
void FloatingTextRenderer::OnDestroy() {
    UnregisterActiveRenderer(this);
    for (auto& buffer : _structuredBuffers)
        if (buffer) buffer->Release();
    _structuredBuffers.clear();
    _quadMesh.reset();
    _isInitialized = false;
}

std::unique_ptr<host::Mesh> FloatingTextRenderer::CreateQuadMesh() {
    auto mesh = std::make_unique<host::Mesh>("FloatingText_InstancedQuad");
    // Vertex order follows kCorners in the shader: bit 0 of the index means right and bit 1 means
    // top. The triangle list is the same sequence as kOrder, which gives both backends the same
    // winding.
    mesh->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}});
    mesh->SetUV({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    mesh->SetTriangles({0, 2, 1, 2, 3, 1});
    // The vertex shader moves each instance to its own world position, so the unit quad's real
    // extent would be useless for culling. The large box stands in for the spread of the text.
    mesh->SetBounds({{0, 0, 0}, {1000, 1000, 1000}});
    return mesh;
}

// Safe to repeat: each part is created when it is missing, and PrepareFrame relies on that by
// calling this every frame it draws. The structured buffers together hold 16 * 256 = 4096 records
// of 52 bytes, or 212992 bytes.
void FloatingTextRenderer::EnsureResources() {
    bool createdBlocks = false;
    if (_structuredBuffers.empty()) {
        for (int i = 0; i < MaxStructuredBatches; ++i)
            _structuredBuffers.push_back(
                std::make_unique<host::GpuBuffer>(StructuredBatchSize, FloatingTextData::GetSize()));
        _structuredPropBlocks.assign(MaxStructuredBatches, {});
        // One batch is enough, because the staging copy is uploaded before the next batch is
        // written.
        _stagingDataBuffer.assign(StructuredBatchSize, {});
        createdBlocks = true;
    }
    if (!_quadMesh) {
        _quadMesh = CreateQuadMesh();
        _instancedMatrices.assign(MaxInstancedBatches, {});
        _instancedGlyphData.assign(MaxInstancedBatches, {});
        _instancedColors.assign(MaxInstancedBatches, {});
        _instancedPropBlocks.assign(MaxInstancedBatches, {});
        createdBlocks = true;
    }
    if (!_instancedMaterial && !_instancedShaderMissing) CreateInstancedMaterial();
    // New blocks start without glyph tables or textures. They need them here even when the atlas
    // is not dirty, since ApplyGlyphAtlas would then return early.
    if (createdBlocks) {
        ApplyGlyphDataToBlocks(_structuredPropBlocks);
        ApplyGlyphDataToBlocks(_instancedPropBlocks);
    }
    // Comes last so that a material created just above gets its instancing flag in the same call.
    ApplyGlyphAtlas();
}

void FloatingTextRenderer::CreateInstancedMaterial() {
    host::Shader* shader = host::Shader::Find(InstancedShaderName);
    if (!shader) shader = host::Shader::LoadResource(InstancedShaderResource);
    if (!shader) {
        // Looking again every frame would only repeat the file lookups.
        _instancedShaderMissing = true;
        return;
    }
    // The unique_ptr owns this material while _instancedMaterial merely refers to it. A material
    // handed to SetMaterials can therefore replace the reference without changing who owns what.
    _autoInstancedMaterial = std::make_unique<host::Material>(shader, "FloatingTextInstanced_AutoCreated");
    _instancedMaterial = _autoInstancedMaterial.get();
    // ApplyGlyphAtlas switches on instancing for the material, and it does so only when the dirty
    // flag is set.
    _glyphAtlasDirty = true;
}

// The structured path needs a material from SetMaterials, as this class creates just the instanced
// one. Call this again whenever a material or the preference changes, because the result is stored
// and not re-evaluated per frame.
void FloatingTextRenderer::ResolveBackend() {
    host::DeviceCapabilities caps = host::GraphicsDevice::Capabilities();
    bool structured = caps.supportsComputeShaders && caps.graphicsShaderLevel >= 45 && _structuredMaterial;
    bool instanced = caps.supportsInstancing && _instancedMaterial;
    using B = FloatingTextRenderBackend;
    switch (_preference) {
        case FloatingTextBackendPreference::Instanced:
            // An explicit preference has no fallback: asking for StructuredBuffer without a
            // structured material gives Unavailable even on a device that supports instancing.
            _activeBackend = instanced ? B::Instanced : B::Unavailable;
            break;
        case FloatingTextBackendPreference::StructuredBuffer:
            _activeBackend = structured ? B::StructuredBuffer : B::Unavailable;
            break;
        // Auto prefers the structured path and takes instancing when that one is not possible.
        default:
            _activeBackend = structured ? B::StructuredBuffer : (instanced ? B::Instanced : B::Unavailable);
            break;
    }
}

// A null argument keeps the current material, so one backend's material can be replaced alone.
void FloatingTextRenderer::SetMaterials(host::Material* structured, host::Material* instanced) {
    if (structured) {
        _structuredMaterial = structured;
        _glyphAtlasDirty = true;
    }
    if (instanced) {
        _instancedMaterial = instanced;
        _glyphAtlasDirty = true;
    }
    ApplyGlyphAtlas();
    ResolveBackend();
}

// Marks the tables dirty even for the same atlas, which makes this the way to pick up changed
// glyphs. Null is accepted and leaves every slot with zero size.
void FloatingTextRenderer::SetGlyphAtlas(DamageTextGlyphAtlas* glyphAtlas) {
    _glyphAtlas = glyphAtlas;
    _glyphAtlasDirty = true;
    ApplyGlyphAtlas();
}

void FloatingTextRenderer::ApplyGlyphAtlas() {
    if (!_glyphAtlasDirty) return;
    if (host::Material* m = _instancedMaterial.get()) m->enableInstancing = true;
    // Cleared first so that glyphs of a previous atlas do not linger. A slot left at zero has no
    // size, and EmitQuad moves such a quad outside the clip volume.
    _glyphUvRects.fill({});
    _glyphMetrics.fill({});
    if (_glyphAtlas) {
        for (const auto& g : _glyphAtlas->Glyphs()) {
            // The tables have 128 entries, the same range the shader's mask of 127 can address.
            if (g.glyphId > 127) continue;
            _glyphUvRects[g.glyphId] = {g.uvRect.x, g.uvRect.y, g.uvRect.width, g.uvRect.height};
            // The render mode is stored as a float and rounded back in the shader: 1 draws a
            // coloured sprite from the shared atlas, 2 a distance field from the shared atlas, and
            // other values a distance field from the language atlas.
            _glyphMetrics[g.glyphId] = {g.sizeScale.x, g.sizeScale.y, static_cast<float>(g.renderMode), g.advance};
        }
    }
    ApplyGlyphDataToBlocks(_structuredPropBlocks);
    ApplyGlyphDataToBlocks(_instancedPropBlocks);
    _glyphAtlasDirty = false;
}

// Each batch is drawn with its own block, so the tables are repeated in every block of the span.
void FloatingTextRenderer::ApplyGlyphDataToBlocks(std::span<host::PropertyBlock> blocks) {
    for (auto& block : blocks) {
        if (_glyphAtlas) {
            _glyphAtlas->ApplyToPropertyBlock(&block);
        } else {
            // Gives the sampler a valid texture while no atlas is set.
            block.SetTexture("_TdLanguageAtlas", host::Texture2D::white());
            block.SetFloat("_TdLanguageTextureWidth", 1);
        }
        block.SetVectorArray("_GlyphUvRects", _glyphUvRects);
        block.SetVectorArray("_GlyphMetrics", _glyphMetrics);
    }
}

// Has to run before the camera's render pass, which reads the counters and blocks left here.
// Resetting the counters ahead of the checks makes a skipped frame draw nothing instead of
// repeating the last one.
void FloatingTextRenderer::PrepareFrame(std::span<FloatingTextInstance* const> instances, int activeCount) {
    _recordedBatchCount = 0;
    _totalRenderedInstances = 0;
    _uploadedBytesThisFrame = 0;
    if (!enabled() || !sceneObject().activeInHierarchy() || activeCount <= 0 || !IsBackendAvailable()) return;
    // Never read past the live set the caller handed over.
    activeCount = std::min(activeCount, static_cast<int>(instances.size()));
    EnsureResources();
    if (_activeBackend == FloatingTextRenderBackend::StructuredBuffer)
        PrepareStructuredBatches(instances, activeCount);
    else
        PrepareInstancedBatches(instances, activeCount);
}

void FloatingTextRenderer::PrepareStructuredBatches(std::span<FloatingTextInstance* const> instances, int n) {
    int batches = BatchCount(n, StructuredBatchSize, MaxStructuredBatches);
    // Read once so that the pulsing effect stays in phase across batches.
    float now = host::Time::realtimeSinceStartup();
    for (int i = 0; i < batches; ++i) {
        int first = StructuredBatchSize * i;
        // For 600 quads the three batches take 256, 256 and 88.
        int c = std::min(n - first, StructuredBatchSize);
        host::GpuBuffer& buffer = *_structuredBuffers[static_cast<std::size_t>(i)];
        // The records go straight into the buffer's storage; staging them first
        // would copy every byte twice.
        if (void* mapped = buffer.Map(0, c)) {
            // The subspan runs to the end of the list rather than the end of the batch, which is
            // what lets the prefetch look into the following batch.
            CopyRecords(instances.subspan(static_cast<std::size_t>(first)), c, static_cast<std::byte*>(mapped));
            buffer.Unmap();
        } else {
            CopyRecords(instances.subspan(static_cast<std::size_t>(first)), c,
                        reinterpret_cast<std::byte*>(_stagingDataBuffer.data()));
            buffer.SetData(_stagingDataBuffer.data(), 0, c);
        }
        _uploadedBytesThisFrame += FloatingTextData::GetSize() * c;
        host::PropertyBlock& block = _structuredPropBlocks[static_cast<std::size_t>(i)];
        block.SetBuffer("_TextDataBuffer", &buffer);
        block.SetFloat("_GlobalTime", now);
        _totalRenderedInstances += c;
    }
    _recordedBatchCount = batches;
}

void FloatingTextRenderer::PrepareInstancedBatches(std::span<FloatingTextInstance* const> instances, int n) {
    int batches = BatchCount(n, InstancedBatchSize, MaxInstancedBatches);
    host::Camera* camera = _targetCamera.get();
    // The instanced shader gets its facing axes from here, while the structured one takes them
    // from the view matrix when drawing. A camera turned after this point would leave instanced
    // quads facing its old direction. Without a camera the world axes are used.
    host::Vec3 right = camera ? camera->right() : host::Vec3::right();
    host::Vec3 up = camera ? camera->up() : host::Vec3::up();
    for (int k = 0; k < batches; ++k) {
        auto batch = static_cast<std::size_t>(k);
        int first = InstancedBatchSize * k;
        int c = std::min(n - first, InstancedBatchSize);
        auto& matrices = _instancedMatrices[batch];
        auto& glyphData = _instancedGlyphData[batch];
        auto& colours = _instancedColors[batch];
        for (int j = 0; j < c; ++j) {
            const FloatingTextData& d = instances[static_cast<std::size_t>(first + j)]->Data;
            auto slot = static_cast<std::size_t>(j);
            // Rotation must stay identity, because the shader reads the scale from the diagonal
            // and a rotation would mix into those elements.
            matrices[slot] = host::Matrix4::TRS(d.worldPos, host::Quaternion::identity(), {d.scale.x, d.scale.y, 1});
            // Floats hold whole numbers exactly up to 2^24, so slot and flags below that survive
            // the conversion.
            glyphData[slot] = {d.rotation, static_cast<float>(d.charIndex), d.animProgress,
                               static_cast<float>(d.effectFlags)};
            host::Color colour = FloatingTextData::UnpackColor(d.packedColor);
            colours[slot] = {colour.r, colour.g, colour.b, colour.a};
        }
        host::PropertyBlock& block = _instancedPropBlocks[batch];
        // The full arrays are set even for a partial batch. Entries past c may be left from an
        // earlier frame, and the instance count of the draw keeps them out.
        block.SetVectorArray("_TextGlyphData", glyphData);
        block.SetVectorArray("_TextColorData", colours);
        block.SetVector("_TextCameraRight", {right, 0});
        block.SetVector("_TextCameraUp", {up, 0});
        _totalRenderedInstances += c;
        // Per quad 64 bytes of matrix and 16 each for glyph data and colour, plus 32 per batch for
        // the two camera axes. A full batch of 128 counts as 12320 bytes.
        _uploadedBytesThisFrame += 96 * c + 32;
    }
    _recordedBatchCount = batches;
}

// Batch sizes are not stored but derived again from the total, which works because just the last
// batch can be partial. The active backend must still be the one PrepareFrame used, since the
// batch count depends on its batch size.
void FloatingTextRenderer::RecordCommandsInternal(host::CommandList& cmd) {
    if (_recordedBatchCount <= 0) return;
    int remaining = _totalRenderedInstances;
    if (_activeBackend == FloatingTextRenderBackend::StructuredBuffer && _structuredMaterial) {
        // The vertex count is what limits the records read: 88 remaining quads give 6 * 88 = 528
        // vertices.
        for (int i = 0; remaining > 0 && i < _recordedBatchCount; ++i, remaining -= StructuredBatchSize)
            cmd.DrawProcedural(host::Matrix4::identity(), *_structuredMaterial, 0, host::MeshTopology::Triangles,
                               VertsPerQuad * std::min(remaining, StructuredBatchSize), 1,
                               &_structuredPropBlocks[static_cast<std::size_t>(i)]);
        return;
    }
    if (_activeBackend == FloatingTextRenderBackend::Instanced && _instancedMaterial && _quadMesh) {
        for (int k = 0; remaining > 0 && k < _recordedBatchCount; ++k, remaining -= InstancedBatchSize) {
            auto batch = static_cast<std::size_t>(k);
            cmd.DrawMeshInstanced(*_quadMesh, 0, *_instancedMaterial, 0, _instancedMatrices[batch],
                                  std::min(remaining, InstancedBatchSize), &_instancedPropBlocks[batch]);
        }
    }
}

bool FloatingTextRenderer::HasPreparedRendererForCamera(const host::Camera* cam) {
    // The test for a null camera matters because a renderer without a target could otherwise match
    // it.
    for (FloatingTextRenderer* r : s_ActiveRenderers())
        if (r->_targetCamera.Is(cam) && cam && r->IsBackendAvailable() && r->_recordedBatchCount > 0) return true;
    return false;
}

// Renderers sharing a camera are drawn in the order they registered. One that prepared nothing
// adds no commands.
void FloatingTextRenderer::RecordDrawCommands(host::CommandList* cmd, const host::Camera* cam) {
    if (!cmd || !cam) return;
    for (FloatingTextRenderer* r : s_ActiveRenderers())
        if (r->_targetCamera.Is(cam)) r->RecordCommandsInternal(*cmd);
}

}  // namespace resident::Game::FloatingText
