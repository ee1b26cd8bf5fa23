#pragma once

#include <optional>
#include <string>

namespace resident::host {

// What the GPU can do, as renderers ask before choosing a drawing path.
struct DeviceCapabilities {
    bool available = false;
    bool supportsComputeShaders = false;
    // Two-digit shader model: 45 for OpenGL 4.3+ with shader storage buffers.
    int graphicsShaderLevel = 0;
    bool supportsInstancing = false;
    std::string rendererName;
};

// The process-wide OpenGL context on EGL's surfaceless platform. Created on
// first use; when no usable GL exists the device reports no capabilities and
// every GPU object built on it stays empty instead of failing. A window brings
// its own context instead: it adopts it before anything else uses the GPU.
class GraphicsDevice {
public:
    static GraphicsDevice& Get();
    // The capabilities renderers see: the real ones unless a test replaced them.
    static DeviceCapabilities Capabilities();
    // True when a GL context exists and is current on this thread.
    static bool Ready();
    // Replaces what Capabilities() reports (the context stays as it is);
    // nullopt restores the real values. For tests of degraded devices.
    static void OverrideCapabilities(std::optional<DeviceCapabilities> caps);

    // Makes the context current on this thread (a window's) the device's,
    // instead of a surfaceless one. Only before the device exists: GPU objects
    // made on one context are no use on another. False with `error` otherwise,
    // or when that context is not OpenGL 4.5.
    static bool AdoptCurrentContext(std::string* error);
    // Starts creating the surfaceless context on a thread of its own, so that
    // loading the GL driver (the longest step of a cold start) overlaps the
    // rest of the boot; the device takes the context over on first use. Does
    // nothing when the device exists or a creation is already under way. A
    // window can no longer be adopted afterwards.
    static void CreateInBackground();
    // Waits until a creation CreateInBackground started is done; the device
    // still takes the context over on first use. The process must not exit
    // while one runs: the driver's exit handlers would run beside its loading.
    static void WaitForBackgroundCreation();
    // Waits until the GPU has carried out every command given so far; nothing
    // without a device.
    static void Finish();
    // The adopted context is about to go: from now on the device is not ready
    // and GPU objects release nothing.
    static void ForgetAdoptedContext();
    bool adopted() const { return adopted_; }

    const DeviceCapabilities& actual() const { return actual_; }
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

private:
    GraphicsDevice();
    // Takes over the context the background creation made, or makes one here.
    bool TakeOrCreateContext();
    void QueryCapabilities();

    void* display_ = nullptr;
    void* context_ = nullptr;
    bool adopted_ = false;
    DeviceCapabilities actual_;
    std::optional<DeviceCapabilities> override_;
};

}  // namespace resident::host
