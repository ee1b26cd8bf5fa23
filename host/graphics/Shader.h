#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/object/Object.h"

namespace resident::host {

enum class BlendMode { Opaque, Alpha };

// Fixed-function state a shader asks for, written in its source as
// `#pragma blend alpha`, `#pragma zwrite off`, `#pragma ztest off`, and the
// pass tag draw-renderers calls select it by (`#pragma tag NAME`, default
// "SRPDefaultUnlit").
struct RenderState {
    BlendMode blend = BlendMode::Opaque;
    bool depthWrite = true;
    bool depthTest = true;
    std::string passTag = "SRPDefaultUnlit";
};

// A GLSL program found by name. One source holds both stages: it is compiled
// once with VERTEX and once with FRAGMENT defined, after a `#version 450 core`
// line the shader does not write itself. Sources come from the application
// folder (`<folder>/<name>.glsl`) or from the built-in table modules fill.
class Shader final : public Object {
public:
    // The compiled shader for `name`, or null when there is none or it does not
    // compile (the error is logged once). Compiled shaders are kept for the process.
    static Shader* Find(std::string_view name);
    // A shader shipped as a resource: `<folder>/Resources/<name>.glsl`.
    static Shader* LoadResource(std::string_view name);
    static void RegisterBuiltIn(std::string name, std::string source);
    // Forgets a built-in source and its compiled program.
    static void RemoveBuiltIn(std::string_view name);
    static void SetSearchFolder(std::filesystem::path folder);

    // Compiles `source`; null with `error` filled when it fails or no GPU exists.
    static std::unique_ptr<Shader> Compile(std::string name, std::string_view source, std::string* error);

    Shader(std::string name, unsigned program, RenderState state);
    ~Shader() override;
    unsigned program() const { return program_; }
    const RenderState& renderState() const { return state_; }
    bool isSupported() const { return program_ != 0; }

    // Uploads the ShaderGlobals this program declares (a float or vec4 uniform
    // of the same name), only when their revision moved since the last upload.
    void ApplyGlobals() const;
    // A material or per-draw value was written over a global at `location`:
    // the next bind restores the globals for draws that do not set it.
    void NoteOverride(int location) const;
    // The ShaderGlobals revision last uploaded.
    std::uint64_t globalsRevision() const { return globalsRevision_; }

private:
    struct GlobalUniform {
        std::string name;
        int location;
        bool isFloat;
        bool fromGlobals = false;  // holds a global's value now
    };
    unsigned program_;
    RenderState state_;
    mutable std::vector<GlobalUniform> globals_;
    mutable std::uint64_t globalsRevision_ = ~std::uint64_t{0};
};

}  // namespace resident::host
