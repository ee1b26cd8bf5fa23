#pragma once

#include <functional>
#include <string>
#include <vector>

#include "crates/AssetHandle.h"
#include "host/tasks/Task.h"

namespace resident {

namespace host {
class SceneObject;
}

// The handles of a speculative load of a view template and its sprites,
// valid while the context it started in is current.
class ViewAssetPrefetch {
public:
    using HandleLoad = std::function<host::Task<crates::AssetHandlePtr>()>;
    using DependencyNames = std::function<std::vector<std::string>(const crates::AssetHandlePtr&)>;
    using DependencyLoad = std::function<host::Task<crates::AssetHandlePtr>(const std::string&)>;

    // Throws host::ArgumentError naming "isCurrent" when it is empty.
    ViewAssetPrefetch(std::string resourceName, std::string fullPath, std::function<bool()> isCurrent);
    ~ViewAssetPrefetch();
    ViewAssetPrefetch(const ViewAssetPrefetch&) = delete;
    ViewAssetPrefetch& operator=(const ViewAssetPrefetch&) = delete;

    const std::string ResourceName;
    const std::string FullPath;
    bool Started = false;
    bool Finished = false;
    bool Disposed = false;

    bool IsCurrent() const { return !Disposed && _isCurrent(); }
    bool IsReady() const { return IsCurrent() && _complete; }

    host::Task<void> Load(HandleLoad load, DependencyNames dependencyNames, DependencyLoad loadDependency);
    void RequireDependencies(host::SceneObject* instance);
    void Dispose();

    const crates::AssetHandlePtr& asset() const { return _asset; }
    const std::vector<crates::AssetHandlePtr>& dependencies() const { return _dependencies; }

private:
    std::function<bool()> _isCurrent;
    crates::AssetHandlePtr _asset;
    std::vector<crates::AssetHandlePtr> _dependencies;
    bool _complete = false;
};

}  // namespace resident
