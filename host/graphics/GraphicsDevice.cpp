#include "host/graphics/GraphicsDevice.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string_view>

#include "host/log/Log.h"

namespace resident::host {
namespace {
GraphicsDevice* gDevice = nullptr;
bool gAdoptOnCreation = false;
// Stands for a context the device does not own (a window's): only its presence is read.
int gAdoptedMarker = 0;

bool HasClientExtension(std::string_view name) {
    const char* all = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!all) return false;
    std::string_view list(all);
    for (std::size_t pos = 0; pos < list.size();) {
        std::size_t end = list.find(' ', pos);
        if (end == std::string_view::npos) end = list.size();
        if (list.substr(pos, end - pos) == name) return true;
        pos = end + 1;
    }
    return false;
}

bool Disabled() {
    const char* v = std::getenv("RESIDENT_GRAPHICS");
    return v && std::string_view(v) == "none";
}
}  // namespace

GraphicsDevice& GraphicsDevice::Get() {
    // Never torn down before exit: GPU objects in static storage may still
    // release their handles during shutdown.
    static GraphicsDevice device;
    return device;
}

GraphicsDevice::GraphicsDevice() {
    gDevice = this;
    if (gAdoptOnCreation) {
        adopted_ = true;
        if (epoxy_gl_version() < 45) return;
        context_ = &gAdoptedMarker;
        QueryCapabilities();
        return;
    }
    if (Disabled()) return;
    // Without a GPU the software rasteriser is the only driver there is; say so
    // before EGL picks one, unless the caller chose otherwise.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!CreateContext()) {
        Log::Warning("[GraphicsDevice] no usable OpenGL 4.5 core context; rendering is off");
        return;
    }
    QueryCapabilities();
}

GraphicsDevice::~GraphicsDevice() {
    if (display_ && !adopted_) {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_) eglDestroyContext(display_, context_);
    }
    context_ = nullptr;
    actual_ = {};
    gDevice = nullptr;
}

bool GraphicsDevice::CreateContext() {
    if (!HasClientExtension("EGL_MESA_platform_surfaceless") || !HasClientExtension("EGL_EXT_platform_base"))
        return false;
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return false;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return false;
    display_ = display;
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    // Every GPU object uses 4.5's direct state access, so nothing older will do.
    const EGLint attribs[] = {
        EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext ctx = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
    if (ctx == EGL_NO_CONTEXT) return false;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        eglDestroyContext(display, ctx);
        return false;
    }
    context_ = ctx;
    return epoxy_gl_version() >= 45;
}

void GraphicsDevice::QueryCapabilities() {
    int version = epoxy_gl_version();
    actual_.available = true;
    actual_.supportsInstancing = true;
    actual_.supportsComputeShaders = version >= 43;
    actual_.graphicsShaderLevel = version >= 43 ? 45 : 40;
    if (const auto* name = glGetString(GL_RENDERER)) actual_.rendererName = reinterpret_cast<const char*>(name);
}

DeviceCapabilities GraphicsDevice::Capabilities() {
    GraphicsDevice& d = Get();
    return d.override_ ? *d.override_ : d.actual_;
}

bool GraphicsDevice::Ready() {
    return gDevice && gDevice->context_ != nullptr;
}

void GraphicsDevice::OverrideCapabilities(std::optional<DeviceCapabilities> caps) {
    Get().override_ = std::move(caps);
}

bool GraphicsDevice::AdoptCurrentContext(std::string* error) {
    if (gDevice) {
        if (error)
            *error =
                "the GPU device already runs on a context of its own; open the window before anything else uses the "
                "GPU";
        return false;
    }
    gAdoptOnCreation = true;
    Get();
    gAdoptOnCreation = false;
    if (Ready()) return true;
    if (error) *error = "the window's context is not OpenGL 4.5 core";
    return false;
}

void GraphicsDevice::ForgetAdoptedContext() {
    if (!gDevice || !gDevice->adopted_) return;
    gDevice->context_ = nullptr;
    gDevice->actual_ = {};
}

}  // namespace resident::host
