/*
 * Loads a view template and then its dependencies one after another, keeping the handles until
 * Dispose releases them. Each wait may outlast the context, so Load checks IsCurrent after every
 * co_await and gives back a handle that arrives too late. Finished tells that the loading ended in
 * any way, whereas IsReady also needs every handle to have arrived.
 */
#include "resources/ViewAssetPrefetch.h"

#include "host/Errors.h"
#include "host/log/Log.h"

namespace resident {

ViewAssetPrefetch::ViewAssetPrefetch(std::string resourceName, std::string fullPath, std::function<bool()> isCurrent)
    : ResourceName(std::move(resourceName)), FullPath(std::move(fullPath)), _isCurrent(std::move(isCurrent)) {
    if (!_isCurrent) throw host::ArgumentError("isCurrent");
}

ViewAssetPrefetch::~ViewAssetPrefetch() {
    Dispose();
}

host::Task<void> ViewAssetPrefetch::Load(HandleLoad load, DependencyNames dependencyNames,
                                         DependencyLoad loadDependency) {
    // Started is set before the first wait, so a second call returns at once, even while the first
    // is suspended.
    if (Started || !IsCurrent()) co_return;
    Started = true;
    try {
        auto loading = load();
        crates::AssetHandlePtr handle = co_await loading;
        if (!IsCurrent()) {
            if (handle) handle->Release();
        } else {
            _asset = handle;
            bool success = handle != nullptr;
            if (handle && dependencyNames) {
                for (const auto& name : dependencyNames(handle)) {
                    if (!IsCurrent()) break;
                    auto loadingDependency = loadDependency(name);
                    crates::AssetHandlePtr dependency = co_await loadingDependency;
                    if (!IsCurrent()) {
                        if (dependency) dependency->Release();
                        break;
                    }
                    // A missing dependency doesn't stop the loop: with three names and the second
                    // one null, two handles are kept, but _complete stays false.
                    if (dependency)
                        _dependencies.push_back(std::move(dependency));
                    else
                        success = false;
                }
            }
            _complete = success;
        }
    } catch (const std::exception& e) {
        if (IsCurrent()) host::Log::Warning(std::string("[StartupTiming] MainView.PrefetchFailed error=") + e.what());
    }
    Finished = true;
    // Also releases what was gathered before the context lapsed, since the loop above merely
    // breaks off.
    if (!IsCurrent()) Dispose();
}

void ViewAssetPrefetch::RequireDependencies(host::SceneObject* instance) {
    for (const auto& dependency : _dependencies) dependency->Require(instance);
}

void ViewAssetPrefetch::Dispose() {
    if (Disposed) return;
    // Set first, which makes IsCurrent false and turns a repeated call, such as the destructor's,
    // into a no-op.
    Disposed = true;
    if (_asset) _asset->Release();
    _asset.reset();
    for (const auto& dependency : _dependencies) dependency->Release();
    _dependencies.clear();
}

}  // namespace resident
