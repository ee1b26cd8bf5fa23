#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/graphics/Camera.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/Material.h"
#include "host/graphics/Mesh.h"
#include "host/graphics/MeshRenderer.h"
#include "host/graphics/RenderPipeline.h"
#include "host/graphics/RenderTexture.h"
#include "host/graphics/Shader.h"
#include "host/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace resident::host::test {

// An engine fixture with a real GL context: one orthographic camera at
// z = −10 looking along +z draws into a 64×64 target that spans 4×4 world
// units centred on the origin (16 pixels per unit). Skipped without OpenGL 4.5.
class RenderFixture : public EngineFixture {
protected:
    struct Pixel {
        int r, g, b, a;
    };

    void SetUp() override {
        if (!GraphicsDevice::Capabilities().available) GTEST_SKIP() << "no OpenGL 4.5 on this machine";
        target = std::make_unique<RenderTexture>(64, 64);
        camera = MakeCamera("Camera", {0, 0, -10});
        pipeline = &engine().Service<RenderPipeline>();
    }

    Camera* MakeCamera(const std::string& name, Vec3 at, Transform* parent = nullptr) {
        auto* go = parent ? SceneObject::Create(name, parent) : SceneObject::Create(name);
        go->transform().setPosition(at);
        auto* c = go->AddComponent<Camera>();
        c->orthographic = true;
        c->orthographicSize = 2;
        c->targetTexture = target.get();
        c->backgroundColor = {0, 0, 0, 1};
        return c;
    }

    // A solid colour from _Color; alpha-blended materials draw with the transparent queue.
    Material* FlatMaterial(Color color, bool transparent = true) {
        const char* name = transparent ? "Test/FlatAlpha" : "Test/FlatOpaque";
        std::string source = transparent ? "#pragma blend alpha\n#pragma zwrite off\n" : "";
        source += R"(uniform mat4 host_MatrixVP;
uniform mat4 host_ObjectToWorld;
uniform vec4 _Color;
#ifdef VERTEX
layout(location = 0) in vec3 position;
void main() { gl_Position = host_MatrixVP * host_ObjectToWorld * vec4(position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 colour;
void main() { colour = _Color; }
#endif
)";
        Shader::RegisterBuiltIn(name, source);
        auto material = std::make_unique<Material>(Shader::Find(name));
        material->properties().SetColor("_Color", color);
        materials_.push_back(std::move(material));
        return materials_.back().get();
    }

    // A unit square centred on its object.
    Mesh* Quad() {
        if (!quad_) {
            quad_ = std::make_unique<Mesh>("quad");
            quad_->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}});
            quad_->SetTriangles({0, 2, 1, 2, 3, 1});
        }
        return quad_.get();
    }

    MeshRenderer* QuadRenderer(const std::string& name, Vec3 at, float size, Material* material,
                               Transform* parent = nullptr) {
        auto* go = parent ? SceneObject::Create(name, parent) : SceneObject::Create(name);
        go->transform().setPosition(at);
        go->transform().setLocalScale({size, size, 1});
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = Quad();
        r->material = material;
        return r;
    }

    // Pixel (x, y) of the target, y up from the bottom row.
    Pixel At(int x, int y) const {
        Image image = target->ReadPixels();
        const auto* p = image.at(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    // The pixel over a world point of the x-y plane.
    Pixel AtWorld(float x, float y) const { return At(static_cast<int>(32 + x * 16), static_cast<int>(32 + y * 16)); }

    std::unique_ptr<RenderTexture> target;
    Camera* camera = nullptr;
    RenderPipeline* pipeline = nullptr;

private:
    std::vector<std::unique_ptr<Material>> materials_;
    std::unique_ptr<Mesh> quad_;
};

}  // namespace resident::host::test
