/*
 * Turns GLSL text into linked programs and keeps them by name. Find tries the compiled map, then
 * the search folder, then the built-in sources; LoadResource does the same without the built-ins.
 * The constructor lists the uniforms ShaderGlobals can feed, ApplyGlobals uploads them when the
 * revision has moved, and NoteOverride forces that upload again. The library owns the shaders it
 * finds, so callers hold plain pointers that end with the map entry.
 */
#include "host/graphics/Shader.h"

#include <epoxy/gl.h>

#include <map>

#include "host/app/PackagedFiles.h"
#include "host/app/ShaderGlobals.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/log/Log.h"

namespace resident::host {
namespace {
// Resources are keyed as `Resources/<name>`, which keeps them apart from a plain shader of the
// same name. The transparent comparator allows a lookup by string_view without building a string.
struct Library {
    std::map<std::string, std::unique_ptr<Shader>, std::less<>> compiled;
    std::filesystem::path folder;
};

Library& TheLibrary() {
    GraphicsDevice::Get();  // compiled programs must go before the context
    static Library library;
    return library;
}

// Filled by modules at load time, so it must not bring up the GPU.
std::map<std::string, std::string, std::less<>>& BuiltIn() {
    static std::map<std::string, std::string, std::less<>> sources;
    return sources;
}

// The source of `<folder>/<key>.glsl`, empty when there is none.
std::string ReadSource(const Library& lib, std::string_view key) {
    if (lib.folder.empty()) return {};
    return PackagedFiles(lib.folder).Read(std::string(key) + ".glsl").value_or(std::string());
}

// Directives are matched as exact text anywhere in the source, so their spacing counts; whatever
// is absent keeps the RenderState default.
RenderState ParseState(std::string_view source) {
    RenderState state;
    auto has = [&](std::string_view line) { return source.find(line) != std::string_view::npos; };
    if (has("#pragma blend alpha")) state.blend = BlendMode::Alpha;
    if (has("#pragma zwrite off")) state.depthWrite = false;
    if (has("#pragma ztest off")) state.depthTest = false;
    constexpr std::string_view kTag = "#pragma tag ";
    if (auto at = source.find(kTag); at != std::string_view::npos) {
        auto begin = at + kTag.size();
        auto end = source.find_first_of(" \t\r\n", begin);
        state.passTag = std::string(source.substr(begin, end == std::string_view::npos ? end : end - begin));
    }
    return state;
}

unsigned CompileStage(GLenum stage, std::string_view define, std::string_view source, std::string* error) {
    std::string text = "#version 450 core\n#define ";
    // The #line directive makes compiler messages count from the first line of the shader's own
    // source, not from the lines put in front of it.
    text.append(define).append("\n#line 1\n").append(source);
    const char* ptr = text.c_str();
    GLuint id = glCreateShader(stage);
    glShaderSource(id, 1, &ptr, nullptr);
    glCompileShader(id);
    GLint ok = 0;
    glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
    if (ok) return id;
    GLint length = 0;
    glGetShaderiv(id, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(id, length, nullptr, log.data());
    if (error) *error = std::string(define) + ": " + log.c_str();
    glDeleteShader(id);
    return 0;
}

// Callers have already checked that the name is not in the map; emplace would otherwise drop the
// new shader and leave the returned pointer dangling.
Shader* CompileAndKeep(Library& lib, std::string_view name, const std::string& source) {
    std::string error;
    auto shader = Shader::Compile(std::string(name), source, &error);
    if (!shader) {
        Log::Error("[Shader] " + std::string(name) + " does not compile: " + error);
        return nullptr;
    }
    Shader* raw = shader.get();
    lib.compiled.emplace(std::string(name), std::move(shader));
    return raw;
}
}  // namespace

Shader::Shader(std::string name, unsigned program, RenderState state)
    : Object(std::move(name)), program_(program), state_(state) {
    if (!program_ || !GraphicsDevice::Ready()) return;
    // Plain float and vec4 uniforms of the default block are the ones a global can feed.
    GLint count = 0;
    glGetProgramInterfaceiv(program_, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
    const GLenum props[] = {GL_TYPE, GL_LOCATION, GL_ARRAY_SIZE, GL_BLOCK_INDEX};
    for (GLint i = 0; i < count; ++i) {
        GLint values[4] = {};
        glGetProgramResourceiv(program_, GL_UNIFORM, static_cast<GLuint>(i), 4, props, 4, nullptr, values);
        bool isFloat = values[0] == GL_FLOAT, isVector = values[0] == GL_FLOAT_VEC4;
        // Skips other types, uniforms without a location, arrays, and members of a uniform block;
        // a block index of -1 means the default block.
        if ((!isFloat && !isVector) || values[1] < 0 || values[2] != 1 || values[3] != -1) continue;
        char uniformName[256] = {};
        GLsizei length = 0;
        glGetProgramResourceName(program_, GL_UNIFORM, static_cast<GLuint>(i), sizeof uniformName, &length,
                                 uniformName);
        globals_.push_back({std::string(uniformName, static_cast<std::size_t>(length)), values[1], isFloat});
    }
}

void Shader::ApplyGlobals() const {
    std::uint64_t revision = ShaderGlobals::revision();
    // The stored revision starts at the largest 64-bit value, so the first call uploads even when
    // no global has changed since the start.
    if (revision == globalsRevision_ || !program_) return;
    globalsRevision_ = revision;
    const auto& floats = ShaderGlobals::floats();
    const auto& vectors = ShaderGlobals::vectors();
    for (auto& u : globals_) {
        if (u.isFloat) {
            auto it = floats.find(u.name);
            bool found = it != floats.end();
            // A global that was cleared must not linger in the program.
            if (found || u.fromGlobals) glProgramUniform1f(program_, u.location, found ? it->second : 0.0f);
            // The flag limits the reset to one write: a cleared global writes 0 once, and after
            // that the uniform is left to whatever materials put there.
            u.fromGlobals = found;
        } else {
            auto it = vectors.find(u.name);
            bool found = it != vectors.end();
            Vec4 v = found ? it->second : Vec4{};
            if (found || u.fromGlobals) glProgramUniform4f(program_, u.location, v.x, v.y, v.z, v.w);
            u.fromGlobals = found;
        }
    }
}

// Only a uniform that currently holds a global's value needs restoring. Resetting the revision
// makes the next ApplyGlobals upload the globals again, not just this one.
void Shader::NoteOverride(int location) const {
    for (const auto& u : globals_)
        if (u.fromGlobals && u.location == location) {
            globalsRevision_ = ~std::uint64_t{0};
            return;
        }
}

Shader::~Shader() {
    // The GL call needs a working device; without one the program id is simply dropped.
    if (program_ && GraphicsDevice::Ready()) glDeleteProgram(program_);
}

std::unique_ptr<Shader> Shader::Compile(std::string name, std::string_view source, std::string* error) {
    GraphicsDevice::Get();
    if (!GraphicsDevice::Ready()) {
        if (error) *error = "no GPU";
        return nullptr;
    }
    GLuint vs = CompileStage(GL_VERTEX_SHADER, "VERTEX", source, error);
    if (!vs) return nullptr;
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, "FRAGMENT", source, error);
    if (!fs) {
        glDeleteShader(vs);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached stages are only marked for deletion here; GL frees them together with the program,
    // so this holds whether or not the link succeeded.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        if (error) *error = std::string("link: ") + log;
        glDeleteProgram(program);
        return nullptr;
    }
    return std::make_unique<Shader>(std::move(name), program, ParseState(source));
}

Shader* Shader::Find(std::string_view name) {
    Library& lib = TheLibrary();
    if (auto it = lib.compiled.find(name); it != lib.compiled.end()) return it->second.get();
    // A file in the search folder takes precedence over a built-in of the same name. If that file
    // fails to compile the result is null; the built-in is not tried.
    if (std::string source = ReadSource(lib, name); !source.empty()) return CompileAndKeep(lib, name, source);
    if (auto it = BuiltIn().find(name); it != BuiltIn().end()) return CompileAndKeep(lib, name, it->second);
    return nullptr;
}

Shader* Shader::LoadResource(std::string_view name) {
    Library& lib = TheLibrary();
    std::string key = "Resources/" + std::string(name);
    if (auto it = lib.compiled.find(key); it != lib.compiled.end()) return it->second.get();
    std::string source = ReadSource(lib, key);
    return source.empty() ? nullptr : CompileAndKeep(lib, key, source);
}

// Only stores text. A program already compiled under this name stays in use until RemoveBuiltIn
// erases it.
void Shader::RegisterBuiltIn(std::string name, std::string source) {
    BuiltIn().insert_or_assign(std::move(name), std::move(source));
}

void Shader::RemoveBuiltIn(std::string_view name) {
    if (auto it = BuiltIn().find(name); it != BuiltIn().end()) BuiltIn().erase(it);
    Library& lib = TheLibrary();
    // Erasing destroys the Shader, so pointers that Find returned for this name must no longer be
    // used. This also applies when the program came from the search folder.
    if (auto it = lib.compiled.find(name); it != lib.compiled.end()) lib.compiled.erase(it);
}

// Affects later lookups only: names already compiled keep their program.
void Shader::SetSearchFolder(std::filesystem::path folder) {
    TheLibrary().folder = std::move(folder);
}

}  // namespace resident::host
