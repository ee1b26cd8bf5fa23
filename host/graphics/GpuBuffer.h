#pragma once

#include <cstddef>
#include <span>

#include "host/object/Object.h"

namespace resident::host {

// A structured (shader storage) buffer of `count` elements of `stride` bytes.
class GpuBuffer final : public Object {
public:
    GpuBuffer(int count, int stride);
    ~GpuBuffer() override;

    int count() const { return count_; }
    int stride() const { return stride_; }
    unsigned handle() const { return handle_; }
    bool IsValid() const { return handle_ != 0; }

    // Uploads `elementCount` elements of `data` into elements first … first+elementCount−1.
    // A range outside the buffer is refused (false) and uploads nothing.
    bool SetData(const void* data, int first, int elementCount);
    template <class T>
    bool SetData(std::span<const T> elements, int first = 0) {
        if (sizeof(T) != static_cast<std::size_t>(stride_)) return false;
        return SetData(elements.data(), first, static_cast<int>(elements.size()));
    }
    // Opens elements first … first+elementCount−1 for writing straight into
    // the buffer's storage, so a caller that builds its elements anyway does
    // not stage them first; what the range held before is undefined. Null for
    // a range outside the buffer, an empty range or a buffer without storage.
    // Nothing else may use the buffer until Unmap.
    void* Map(int first, int elementCount);
    void Unmap();
    void Release();

protected:
    void Teardown() override { Release(); }

private:
    int count_;
    int stride_;
    unsigned handle_ = 0;
    bool mapped_ = false;
};

}  // namespace resident::host
