#include "host/graphics/GraphicsDevice.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <future>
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

void PreferSoftwareDriver() {
    // Without a GPU the software rasteriser is the only driver there is; say so
    // before EGL picks one, unless the caller chose otherwise.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
}

// A display and a 4.5 core context current nowhere yet; the display alone
// when no such context can be had, neither when EGL has no surfaceless
// platform.
struct Surfaceless {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

Surfaceless CreateSurfaceless() {
    Surfaceless made;
    if (!HasClientExtension("EGL_MESA_platform_surfaceless") || !HasClientExtension("EGL_EXT_platform_base"))
        return made;
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return made;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return made;
    made.display = display;
    if (!eglBindAPI(EGL_OPENGL_API)) return made;
    // Every GPU object uses 4.5's direct state access, so nothing older will do.
    const EGLint attribs[] = {
        EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    made.context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
    return made;
}

// The creation CreateInBackground started, until the device takes it over.
std::future<Surfaceless>& Pending() {
    static std::future<Surfaceless> pending;
    return pending;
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
    if (!Pending().valid()) PreferSoftwareDriver();
    if (!TakeOrCreateContext()) {
        Log::Warning("[GraphicsDevice] no usable OpenGL 4.5 core context; rendering is off");
        return;
    }
    QueryCapabilities();
}

GraphicsDevice::~GraphicsDevice() {
    // Only at exit. The context is left to go with the process: destroying it
    // takes the driver through freeing everything it compiled and made for
    // the context, which was most of the player's exit, and the context holds
    // nothing that is written anywhere. GPU objects released after this see
    // no device.
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker runs after this and counts what the driver holds for a
    // live context as lost; sanitizer builds give it back as before.
    if (display_ && context_ && !adopted_) {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
#endif
    context_ = nullptr;
    actual_ = {};
    gDevice = nullptr;
}

void GraphicsDevice::CreateInBackground() {
    if (gDevice || Pending().valid() || Disabled()) return;
    // The environment is not safe to change once another thread may read it.
    PreferSoftwareDriver();
    Pending() = std::async(std::launch::async, CreateSurfaceless);
}

void GraphicsDevice::WaitForBackgroundCreation() {
    if (Pending().valid()) Pending().wait();
}

void GraphicsDevice::Finish() {
    if (Ready()) glFinish();
}

bool GraphicsDevice::TakeOrCreateContext() {
    const Surfaceless made = Pending().valid() ? Pending().get() : CreateSurfaceless();
    if (made.display == EGL_NO_DISPLAY) return false;
    display_ = made.display;
    if (made.context == EGL_NO_CONTEXT) return false;
    // The bound API is per thread: the creating thread's choice does not hold here.
    if (!eglBindAPI(EGL_OPENGL_API) || !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, made.context)) {
        eglDestroyContext(display_, made.context);
        return false;
    }
    context_ = made.context;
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
    if (gDevice || Pending().valid()) {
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
