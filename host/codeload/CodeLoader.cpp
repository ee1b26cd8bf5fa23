/*
 * Opens shared objects with dlopen, calls their entry function and keeps them in a service of the
 * running engine. Two routes lead to Open: LoadImage, which first applies the policy and checks
 * any signature on a sealed copy, and LoadLocalBuild, which goes there directly. Once the entry
 * function is found, a Module owns the handle, so a refused registration and the engine's end both
 * close it through the same destructor.
 */
#include "host/codeload/CodeLoader.h"

#include <dlfcn.h>

#include <memory>
#include <vector>

#include "host/Errors.h"
#include "host/app/Application.h"
#include "host/codeload/SealedImage.h"
#include "host/json/JsonDocument.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"

namespace resident::host::codeload {

namespace {

// One opened module; closing it runs its exit function first, since the
// type registry holds factories that point into its code.
class Module {
public:
    Module(void* handle, std::string name) : handle_(handle), name_(std::move(name)) {}
    // This also runs when the entry function returned non-zero, so a module's exit function has to
    // cope with a registration that did not complete.
    ~Module() {
        using Exit = void (*)();
        if (auto exit = reinterpret_cast<Exit>(dlsym(handle_, CodeLoader::kUnregisterSymbol))) exit();
        dlclose(handle_);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

private:
    void* handle_;
    std::string name_;
};

struct LoadedModules final : EngineService {
    explicit LoadedModules(Engine&) {}
    // Popping from the back unloads in reverse order of loading; the vector's own destructor
    // promises no order.
    ~LoadedModules() override {
        while (!modules.empty()) modules.pop_back();
    }
    std::vector<std::unique_ptr<Module>> modules;
};

std::string LastLoaderError() {
    const char* error = dlerror();
    return error ? error : "unknown error";
}

// Opens the module and runs its entry function; a module that cannot
// register is closed again.
void Open(const std::string& path, const std::string& name) {
    // Clears any older message, so that the text reported below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes an unresolved symbol fail here instead of at its first call, and RTLD_LOCAL
    // keeps one module's symbols from satisfying another's, so each entry function is looked up by
    // handle.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw InvalidDataError("main-logic module " + name + " does not load: " + LastLoaderError());
    using Entry = int (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, CodeLoader::kRegisterSymbol));
    if (!entry) {
        dlclose(handle);
        throw InvalidDataError("main-logic module " + name + " has no entry function " + CodeLoader::kRegisterSymbol);
    }
    auto module = std::make_unique<Module>(handle, name);
    if (const int status = entry(); status != 0)
        throw InvalidDataError("main-logic module " + name + " refused to register (" + std::to_string(status) + ")");
    // Stored only after a successful registration, so LoadedCount leaves out refused modules.
    Engine::Current().Service<LoadedModules>().modules.push_back(std::move(module));
    Log::Info("[CodeLoad] main logic " + name + " loaded");
}

}  // namespace

CodeLoadPolicy CodeLoadPolicy::FromApplicationFolder() {
    CodeLoadPolicy policy;
    if (auto key = Application::ReadPackagedFile(kPublicKeyFile)) {
        policy.publicKey = crypto::Ed25519ParsePublicKey(*key);
        if (!policy.publicKey) Log::Error("[CodeLoad] " + std::string(kPublicKeyFile) + " holds no Ed25519 public key");
    }
    if (auto setting = Application::ReadPackagedFile(kSettingFile)) {
        try {
            json::Document document(*setting, std::string(kSettingFile));
            document->Read("AllowDevelopmentBuilds", policy.allowUnsigned);
        } catch (const InvalidDataError& e) {
            Log::Error(std::string("[CodeLoad] ") + e.what());
            // Resets the flag in case it was set before the error, so a broken setting file never
            // allows unsigned code.
            policy.allowUnsigned = false;
        }
    }
    return policy;
}

void CodeLoader::LoadImage(crypto::ByteSpan image, const std::optional<crypto::Ed25519Signature>& signature,
                           const CodeLoadPolicy& policy) {
    if (image.empty()) throw InvalidDataError("main-logic image is empty");
    if (!signature && !policy.allowUnsigned)
        throw InvalidDataError("main-logic image is not signed and the application folder allows only signed code");
    if (signature && !policy.publicKey)
        throw InvalidDataError("main-logic image is signed but the application folder has no key (" +
                               std::string(CodeLoadPolicy::kPublicKeyFile) + ")");
    const SealedImage sealed(image);
    // A signature that is present must hold even where unsigned builds are allowed; a bad one is
    // not treated as none.
    if (signature && !sealed.Verify(*signature, *policy.publicKey))
        throw InvalidDataError("main-logic image: the signature does not match the application's key");
    if (!signature) Log::Warning("[CodeLoad] loading an unsigned main-logic image (development builds allowed)");
    // Said once it holds, so a run's log shows how the code it runs was checked.
    if (signature) Log::Info("[CodeLoad] signature good on the sealed memory file " + sealed.path());
    // `sealed` has to outlive this call, because the path names its open descriptor. The mapping
    // made by dlopen stays after the descriptor closes.
    Open(sealed.path(), "image (" + std::to_string(sealed.size()) + " bytes)");
}

void CodeLoader::LoadLocalBuild(const std::filesystem::path& path) {
    const std::filesystem::path file = std::filesystem::is_directory(path) ? path / kLocalBuildFile : path;
    Log::Warning("[CodeLoad] loading the local build " + file.string() + " unsigned");
    // dlopen searches the library directories for a name without a slash; an absolute path makes
    // it open exactly this file.
    Open(std::filesystem::absolute(file).string(), file.filename().string());
}

int CodeLoader::LoadedCount() {
    auto* modules = Engine::Current().FindService<LoadedModules>();
    return modules ? static_cast<int>(modules->modules.size()) : 0;
}

}  // namespace resident::host::codeload
