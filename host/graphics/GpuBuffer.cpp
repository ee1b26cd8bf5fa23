/*
 * Owns one GL buffer of fixed size, filled either by copying through SetData or by writing into
 * mapped memory between Map and Unmap. Without a ready device or a positive size the handle stays
 * 0, and uploads and maps report failure.
 */
#include "host/graphics/GpuBuffer.h"

#include <epoxy/gl.h>

#include "host/graphics/GraphicsDevice.h"

namespace resident::host {

GpuBuffer::GpuBuffer(int count, int stride) : count_(count > 0 ? count : 0), stride_(stride > 0 ? stride : 0) {
    // Called for its effect: the first call creates the device, while Ready only looks at an
    // existing one.
    GraphicsDevice::Get();
    if (!GraphicsDevice::Ready() || count_ == 0 || stride_ == 0) return;
    glCreateBuffers(1, &handle_);
    glNamedBufferStorage(handle_, static_cast<GLsizeiptr>(count_) * stride_, nullptr,
                         GL_DYNAMIC_STORAGE_BIT | GL_MAP_WRITE_BIT);
}

GpuBuffer::~GpuBuffer() {
    Release();
}

void GpuBuffer::Release() {
    // Must come before the handle is zeroed, since unmapping needs it. A second Release finds
    // nothing left to do.
    Unmap();
    if (handle_ && GraphicsDevice::Ready()) glDeleteBuffers(1, &handle_);
    handle_ = 0;
}

bool GpuBuffer::SetData(const void* data, int first, int elementCount) {
    // Subtracting avoids the overflow that first + elementCount could hit. With 10 elements and 4
    // to upload, first may be at most 6.
    if (first < 0 || elementCount < 0 || first > count_ - elementCount) return false;
    if (!data && elementCount > 0) return false;
    if (mapped_) return false;
    // An empty upload succeeds only if the buffer has storage.
    if (!handle_ || elementCount == 0) return handle_ != 0;
    glNamedBufferSubData(handle_, static_cast<GLintptr>(first) * stride_,
                         static_cast<GLsizeiptr>(elementCount) * stride_, data);
    return true;
}

void* GpuBuffer::Map(int first, int elementCount) {
    if (mapped_ || !handle_ || first < 0 || elementCount <= 0 || first > count_ - elementCount) return nullptr;
    // Invalidating the range lets the driver hand out fresh storage instead of
    // waiting for a draw still reading the old contents.
    void* at = glMapNamedBufferRange(handle_, static_cast<GLintptr>(first) * stride_,
                                     static_cast<GLsizeiptr>(elementCount) * stride_,
                                     GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    mapped_ = at != nullptr;
    return at;
}

void GpuBuffer::Unmap() {
    if (!mapped_) return;
    // Cleared even when the device is gone, so the mapped state never outlives the context.
    mapped_ = false;
    if (GraphicsDevice::Ready()) glUnmapNamedBuffer(handle_);
}

}  // namespace resident::host
