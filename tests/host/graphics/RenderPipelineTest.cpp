/*
 * Runs the render pipeline against a real device and checks the pixels it leaves in a 64x64 render
 * texture. The fixture sets up an orthographic camera drawing into that texture; a test adds
 * meshes, buffers or features, calls Step to render a frame and reads the target back. Materials,
 * meshes and buffers belong to the test or the fixture and are handed to renderers and passes as
 * raw pointers, so they must stay alive while frames are drawn. Device capabilities and shader
 * globals are static state, and a test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "host/app/ShaderGlobals.h"
#include "host/graphics/Camera.h"
#include "host/graphics/CommandListPool.h"
#include "host/graphics/GpuBuffer.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/Material.h"
#include "host/graphics/Mesh.h"
#include "host/graphics/MeshRenderer.h"
#include "host/graphics/RenderPipeline.h"
#include "host/graphics/RenderTexture.h"
#include "host/graphics/Shader.h"
#include "host/graphics/Texture2D.h"
#include "host/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

// A mesh placed by its object matrix, coloured by `fragment` (the FRAGMENT
// stage's declarations and main); `header` carries pragmas and extra uniforms.
std::string ObjectShader(std::string_view header, std::string_view fragment) {
    constexpr std::string_view kVertex = R"(
uniform mat4 host_MatrixVP;
uniform mat4 host_ObjectToWorld;
#ifdef VERTEX
layout(location = 0) in vec3 position;
void main() { gl_Position = host_MatrixVP * host_ObjectToWorld * vec4(position, 1.0); }
#endif
#ifdef FRAGMENT
)";
    return std::string(header) + std::string(kVertex) + std::string(fragment) + "\n#endif\n";
}

// Solid colour from a uniform; alpha blended so it lands with transparent geometry.
const std::string kFlatSource = ObjectShader("#pragma blend alpha\n#pragma zwrite off\nuniform vec4 _Color;\n",
                                             "out vec4 colour;\nvoid main() { colour = _Color; }");

// Quads built from the vertex index; each quad's centre and colour come from a storage buffer.
constexpr const char* kProceduralSource = R"(
uniform mat4 host_MatrixVP;
struct Quad { vec4 centre; vec4 colour; };
layout(std430) readonly buffer _Quads { Quad quads[]; };
#ifdef VERTEX
out vec4 vColour;
const vec2 corners[6] = vec2[](vec2(-1,-1), vec2(-1,1), vec2(1,-1), vec2(-1,1), vec2(1,1), vec2(1,-1));
void main() {
    Quad q = quads[gl_VertexID / 6];
    vColour = q.colour;
    gl_Position = host_MatrixVP * vec4(q.centre.xyz + vec3(corners[gl_VertexID % 6] * 0.5, 0.0), 1.0);
}
#endif
#ifdef FRAGMENT
in vec4 vColour;
out vec4 colour;
void main() { colour = vColour; }
#endif
)";

struct Pixel {
    int r, g, b;
};

// Row 0 is the bottom row of the image, so y grows upwards as it does in the world. Alpha is
// dropped.
Pixel At(const Image& image, int x, int y) {
    const auto* p = image.at(x, y);
    return {p[0], p[1], p[2]};
}

// A 1x1 square around the origin in the z = 0 plane. Both triangles wind the same way, so the two
// halves face the same side. The caller owns the mesh and must keep it as long as a renderer
// points to it.
std::unique_ptr<Mesh> UnitQuad() {
    auto mesh = std::make_unique<Mesh>("quad");
    mesh->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}});
    mesh->SetTriangles({0, 2, 1, 2, 3, 1});
    return mesh;
}

// Gives each test a camera whose picture can be read back, and keeps the objects that the
// procedural pass points to.
class GraphicsTest : public test::EngineFixture {
protected:
    void SetUp() override {
        // The skip returns from SetUp and keeps the test body from running, so the null camera and
        // pipeline are not touched on a machine without the device.
        if (!GraphicsDevice::Capabilities().available) GTEST_SKIP() << "no OpenGL 4.5 on this machine";
        target = std::make_unique<RenderTexture>(64, 64);
        auto* go = SceneObject::Create("Camera");
        go->transform().setPosition({0, 0, -10});
        camera = go->AddComponent<Camera>();
        camera->orthographic = true;
        // That is 16 pixels a unit with the origin at pixel 32: world x = -1 lands on column 16
        // and x = 1 on column 48, the columns the tests below sample.
        camera->orthographicSize = 2;  // the 64-pixel target spans 4 world units
        camera->targetTexture = target.get();
        pipeline = &engine().Service<RenderPipeline>();
    }
    std::unique_ptr<RenderTexture> target;
    Camera* camera = nullptr;
    // Draws the two procedural quads `buffer` holds after the transparent geometry, every frame.
    void DrawQuadsEachFrame(GpuBuffer& buffer) {
        proceduralShader = Shader::Compile("Test/Procedural", kProceduralSource, nullptr);
        ASSERT_NE(proceduralShader, nullptr);
        proceduralMaterial = std::make_unique<Material>(proceduralShader.get());
        // The buffer is bound once; a test may rewrite its contents between frames and the next
        // draw reads the new data.
        proceduralBlock.SetBuffer("_Quads", &buffer);
        struct Pass final : RenderPass {
            Material* material;
            PropertyBlock* block;
            void Execute(RenderContext& context, const RenderingData&) override {
                // The list is borrowed for this one execution and handed back only after the
                // context has run it.
                CommandList& list = CommandListPool::Get("test");
                // Twelve vertices make two quads: the shader takes gl_VertexID / 6 as the quad's
                // index and gl_VertexID % 6 as its corner. Elements of the buffer past the second
                // are not drawn.
                list.DrawProcedural(Matrix4::identity(), *material, 0, MeshTopology::Triangles, 12, 1, block);
                context.ExecuteCommandList(list);
                CommandListPool::Release(list);
            }
        };
        struct Feature final : RendererFeature {
            Pass pass;
            void Create() override { pass.renderPassEvent = RenderPassEvent::AfterRenderingTransparents; }
            void AddRenderPasses(CameraRenderer& renderer, const RenderingData&) override {
                renderer.EnqueuePass(&pass);
            }
        };
        auto feature = std::make_unique<Feature>();
        // The pass has no defaults for its pointers, so both are filled in before the feature
        // moves into the pipeline. They point at fixture members rather than locals, because the
        // pass runs after this helper has returned.
        feature->pass.material = proceduralMaterial.get();
        feature->pass.block = &proceduralBlock;
        pipeline->AddFeature(std::move(feature));
    }

    RenderPipeline* pipeline = nullptr;
    std::unique_ptr<Shader> proceduralShader;
    std::unique_ptr<Material> proceduralMaterial;
    PropertyBlock proceduralBlock;
};

TEST_F(GraphicsTest, DeviceReportsTheLevelStructuredDrawsNeed) {
    DeviceCapabilities caps = GraphicsDevice::Capabilities();
    EXPECT_TRUE(caps.supportsComputeShaders);
    EXPECT_TRUE(caps.supportsInstancing);
    EXPECT_EQ(caps.graphicsShaderLevel, 45);

    // A default-constructed set of capabilities reports no device, which lets code paths for such
    // machines be tested on one that has it.
    GraphicsDevice::OverrideCapabilities(DeviceCapabilities{});
    EXPECT_FALSE(GraphicsDevice::Capabilities().available);
    // An empty optional takes the override away; left in place, it would keep hiding the device.
    GraphicsDevice::OverrideCapabilities(std::nullopt);
    EXPECT_TRUE(GraphicsDevice::Capabilities().available);
}

TEST_F(GraphicsTest, MeshDrawsWhereTheCameraSeesItAndTheClearElsewhere) {
    Shader::RegisterBuiltIn("Test/Flat", kFlatSource);
    Material material(Shader::Find("Test/Flat"));
    ASSERT_NE(material.shader(), nullptr);
    material.properties().SetColor("_Color", {1, 0, 0, 1});
    auto mesh = UnitQuad();
    auto* quad = SceneObject::Create("Quad");
    quad->transform().setLocalScale({2, 2, 1});  // covers the middle 32x32 pixels
    auto* renderer = quad->AddComponent<MeshRenderer>();
    renderer->mesh = mesh.get();
    renderer->material = &material;
    camera->backgroundColor = {0, 0, 1, 1};

    Step();
    Image image = target->ReadPixels();
    ASSERT_EQ(image.width, 64);
    EXPECT_EQ(At(image, 32, 32).r, 255);
    // The quad fills pixels 16 to 47 both ways, so (20, 44) is well into a corner of it, while
    // (50, 32) is just past its right edge.
    EXPECT_EQ(At(image, 20, 44).r, 255);
    EXPECT_EQ(At(image, 4, 4).b, 255);
    EXPECT_EQ(At(image, 4, 4).r, 0);
    EXPECT_EQ(At(image, 50, 32).r, 0);
    EXPECT_EQ(pipeline->lastFrame().drawCalls, 1);

    // Instanced draws need the material's instancing switch; plain mesh draws do not.
    RenderContext context;
    context.SetCamera(camera, 1);
    CommandList list;
    Matrix4 at[2] = {Matrix4::identity(), Matrix4::identity()};
    list.DrawMeshInstanced(*mesh, 0, material, 0, at, 2);
    // On the first execution only this draw counts, because the instanced one before it is passed
    // over while the switch is off.
    list.DrawMesh(*mesh, Matrix4::identity(), material);
    context.ExecuteCommandList(list);
    EXPECT_EQ(context.drawCalls(), 1);
    material.enableInstancing = true;
    // The same list runs again and the count carries on: 1 from before, plus one plain draw and
    // one instanced draw. Two instances in one draw count once.
    context.ExecuteCommandList(list);
    EXPECT_EQ(context.drawCalls(), 3);
}

TEST_F(GraphicsTest, ProceduralDrawReadsItsStorageBuffer) {
    // Two groups of four floats match the shader's pair of vec4 under std430, 32 bytes an element.
    // A change to either layout must be made in both.
    struct Quad {
        float centre[4];
        float colour[4];
    };
    std::vector<Quad> quads = {{{-1, 0, 0, 0}, {0, 1, 0, 1}}, {{1, 0, 0, 0}, {1, 1, 0, 1}}};
    // There is room for four quads but only the first two are written. The refused upload below
    // would touch elements 3 and 4, and the last index is 3.
    GpuBuffer buffer(4, sizeof(Quad));
    ASSERT_TRUE(buffer.SetData(std::span<const Quad>(quads)));
    EXPECT_FALSE(buffer.SetData(quads.data(), 3, 2));  // past the end

    DrawQuadsEachFrame(buffer);

    Step();
    Image image = target->ReadPixels();
    // The quads are one unit wide, so they cover columns 8 to 23 and 40 to 55; column 32 lies in
    // the gap between them.
    Pixel left = At(image, 16, 32), right = At(image, 48, 32), middle = At(image, 32, 32);
    EXPECT_EQ(left.g, 255);
    EXPECT_EQ(left.r, 0);
    EXPECT_EQ(right.r, 255);
    EXPECT_EQ(right.g, 255);
    EXPECT_EQ(middle.g, 0);
}

// Writing through Map replaces what the last frame drew from, and the buffer
// refuses a second map, a range outside it and uploads while it is mapped.
TEST_F(GraphicsTest, MappedWritesReachTheNextDraw) {
    struct Quad {
        float centre[4];
        float colour[4];
    };
    GpuBuffer buffer(4, sizeof(Quad));
    // A start of 3 with two elements runs over the end of four, and an empty range is refused as
    // well.
    EXPECT_EQ(buffer.Map(3, 2), nullptr);
    EXPECT_EQ(buffer.Map(0, 0), nullptr);
    // Writes both quads through a mapping. The left one is green for 1 and red for 0; the right
    // one stays yellow.
    auto write = [&](float leftGreen) {
        const Quad quads[2] = {{{-1, 0, 0, 0}, {1 - leftGreen, leftGreen, 0, 1}}, {{1, 0, 0, 0}, {1, 1, 0, 1}}};
        void* at = buffer.Map(0, 2);
        ASSERT_NE(at, nullptr);
        // The first mapping is still open here, so both calls must be turned down without
        // disturbing it.
        EXPECT_EQ(buffer.Map(0, 1), nullptr);
        EXPECT_FALSE(buffer.SetData(quads, 0, 2));
        std::memcpy(at, quads, sizeof quads);
        // The mapping has to be closed before the frame that draws from the buffer.
        buffer.Unmap();
    };

    DrawQuadsEachFrame(buffer);

    // The second round turns the left quad from green to red, so a draw that still read the first
    // frame's data would fail.
    for (float green : {1.0f, 0.0f}) {
        write(green);
        Step();
        Pixel left = At(target->ReadPixels(), 16, 32);
        EXPECT_EQ(left.g, green * 255) << green;
        EXPECT_EQ(left.r, (1 - green) * 255) << green;
    }
    // Zero elements are sent, so this tests only whether the buffer accepts an upload.
    ASSERT_TRUE(buffer.SetData(&buffer, 0, 0));  // unmapped again: uploads are taken
}

TEST_F(GraphicsTest, PassesRunAtTheirEventsBetweenBeginAndEndOfTheirCamera) {
    std::vector<std::string> order;
    struct Pass final : RenderPass {
        std::vector<std::string>* order;
        std::string label;
        // Records the label with the camera's name, so the list shows both when a pass ran and for
        // which camera.
        void Execute(RenderContext&, const RenderingData& data) override {
            order->push_back(label + ":" + data.camera->sceneObject().name());
        }
    };
    struct Feature final : RendererFeature {
        Pass late, early;
        void Create() override {
            late.renderPassEvent = RenderPassEvent::AfterRenderingTransparents;
            early.renderPassEvent = RenderPassEvent::BeforeRenderingOpaques;
        }
        void AddRenderPasses(CameraRenderer& renderer, const RenderingData&) override {
            // The later pass is enqueued first, so the expected order can come only from the
            // events and not from the order of these calls.
            renderer.EnqueuePass(&late);
            renderer.EnqueuePass(&early);
        }
    };
    auto feature = std::make_unique<Feature>();
    // Each pass writes to the same list as the camera callbacks, which puts passes and callbacks
    // in one sequence.
    feature->late.order = feature->early.order = &order;
    feature->late.label = "late";
    feature->early.label = "early";
    pipeline->AddFeature(std::move(feature));
    pipeline->AddBeginCameraRendering(
        [&](RenderContext&, Camera& c) { order.push_back("begin:" + c.sceneObject().name()); });
    pipeline->AddEndCameraRendering(
        [&](RenderContext&, Camera& c) { order.push_back("end:" + c.sceneObject().name()); });

    auto* overlayObject = SceneObject::Create("Overlay");
    auto* overlay = overlayObject->AddComponent<Camera>();
    overlay->renderType = CameraRenderType::Overlay;
    // It shares the base camera's target, so the stack is the only thing that decides whether it
    // renders.
    overlay->targetTexture = target.get();
    Step();  // an overlay outside any stack does not render
    EXPECT_EQ(order, (std::vector<std::string>{"begin:Camera", "early:Camera", "late:Camera", "end:Camera"}));

    order.clear();
    // Now the base camera's four entries come first and the overlay's own four follow, which puts
    // its begin at index 4.
    camera->cameraStack().push_back(overlay);
    Step();
    EXPECT_EQ(order.size(), 8u);
    EXPECT_EQ(order[4], "begin:Overlay");
}

// Colour from a global tint and level, unless the material sets its own.
const std::string kGlobalTintSource =
    ObjectShader("uniform vec4 _GlobalTint;\nuniform float _GlobalLevel;\n",
                 "out vec4 colour;\nvoid main() { colour = vec4(_GlobalTint.rgb * _GlobalLevel, 1.0); }");

TEST_F(GraphicsTest, ShaderGlobalsReachTheUniformsOfTheirName) {
    // Globals are static and not tied to the engine or a material, so the test starts from an
    // empty set.
    ShaderGlobals::Clear();
    auto shader = Shader::Compile("Test/GlobalTint", kGlobalTintSource, nullptr);
    ASSERT_NE(shader, nullptr);
    // Both materials use the same shader, hence the same uniforms: a value set for one draw stays
    // there unless the next draw writes its own.
    Material global(shader.get()), own(shader.get());
    own.properties().SetColor("_GlobalTint", {0, 0, 1, 1});
    auto mesh = UnitQuad();
    auto quad = [&](Vec3 at, Material& material) {
        auto* go = SceneObject::Create("Quad");
        go->transform().setPosition(at);
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = mesh.get();
        r->material = &material;
    };
    quad({-1, 0, 0}, own);  // drawn first: its own tint must not stick to the next draw
    quad({1, 0, 0}, global);
    camera->backgroundColor = {0, 0, 0, 1};
    ShaderGlobals::SetColor("_GlobalTint", {1, 0, 0, 1});
    ShaderGlobals::SetFloat("_GlobalLevel", 1);
    // The shader has no uniform of this name; setting it must do no harm to the others.
    ShaderGlobals::SetFloat("_Undeclared", 3);

    struct Case {
        const char* step;
        std::function<void()> change;
        Pixel left, right;
    };
    // The rows run in order and build on each other. The left quad has its own tint but takes the
    // level from the globals, so a change of the global colour leaves it blue while a level of 0
    // turns both quads black (tint * 0). The second row changes nothing and checks that uploaded
    // values last into another frame.
    const Case cases[] = {
        {"first upload", [] {}, {0, 0, 255}, {255, 0, 0}},
        {"unchanged revision", [] {}, {0, 0, 255}, {255, 0, 0}},
        {"colour changed",
         [] {
             ShaderGlobals::SetColor("_GlobalTint", {0, 1, 0, 1});
         },
         {0, 0, 255},
         {0, 255, 0}},
        {"float changed", [] { ShaderGlobals::SetFloat("_GlobalLevel", 0); }, {0, 0, 0}, {0, 0, 0}},
        {"cleared", [] { ShaderGlobals::Clear(); }, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        c.change();
        Step();
        Image image = target->ReadPixels();
        Pixel left = At(image, 16, 32), right = At(image, 48, 32);
        EXPECT_EQ(std::tie(left.r, left.g, left.b), std::tie(c.left.r, c.left.g, c.left.b)) << c.step;
        EXPECT_EQ(std::tie(right.r, right.g, right.b), std::tie(c.right.r, c.right.g, c.right.b)) << c.step;
    }
    // Nothing set a global since the last upload: the next bind uploads nothing.
    EXPECT_EQ(shader->globalsRevision(), ShaderGlobals::revision());
    // Leaves no globals behind for code that runs after this test in the same process.
    ShaderGlobals::Clear();
}

TEST_F(GraphicsTest, PngRoundTripKeepsPixelsAndRowOrder) {
    test::TempDir dir;
    Image image(3, 2, 4);
    image.at(0, 0)[0] = 200;  // bottom-left red
    // Opposite corners and different channels are marked, so flipped rows, mirrored columns or
    // swapped channels would all show.
    image.at(2, 1)[2] = 100;  // top-right blue
    ASSERT_TRUE(image.WritePng(dir.path() / "x.png"));
    auto texture = Texture2D::LoadPng(dir.path() / "x.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->image().at(0, 0)[0], 200);
    EXPECT_EQ(texture->image().at(2, 1)[2], 100);
    // Encoding the same pixels twice must give the same bytes.
    EXPECT_EQ(image.EncodePng(), image.EncodePng());
    // It begins like a PNG and then breaks off, so the loader has to look past the first bytes and
    // answer with null.
    std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_EQ(Texture2D::FromPng(junk), nullptr);
}

}  // namespace
}  // namespace resident::host
