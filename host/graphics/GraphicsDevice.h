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
// every GPU object built on it stays empty instead of failing.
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

    const DeviceCapabilities& actual() const { return actual_; }
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

private:
    GraphicsDevice();
    bool CreateContext();
    void QueryCapabilities();

    void* display_ = nullptr;
    void* context_ = nullptr;
    DeviceCapabilities actual_;
    std::optional<DeviceCapabilities> override_;
};

}  // namespace resident::host
