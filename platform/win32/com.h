#pragma once

#include <objbase.h>

#include <utility>

#include "platform/win32/ole.h"

// Owners for COM: the initialisation of the calling thread and interface pointers.
namespace platform {

// COM initialised for the calling thread while the object lives; undone only when it succeeded
// (S_FALSE, already initialised, counts: every success is balanced by one CoUninitialize).
class ComApartment {
 public:
  explicit ComApartment(DWORD model) noexcept : result_(win32::InitialiseCom(model)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) win32::UninitialiseCom();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT result_;
};

// One reference to a COM interface, released when the pointer goes.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  explicit operator bool() const noexcept { return pointer_ != nullptr; }
  Interface* operator->() const noexcept { return pointer_; }
  // For a call that hands back a new reference; whatever was held is released first.
  void** Receive() noexcept {
    Reset();
    return reinterpret_cast<void**>(&pointer_);
  }
  // QueryInterface for another interface of the same object.
  template <typename Other>
  ComPtr<Other> As(REFIID id) const noexcept {
    ComPtr<Other> other;
    if (pointer_ != nullptr && FAILED(pointer_->QueryInterface(id, other.Receive()))) {
      return ComPtr<Other>();
    }
    return other;
  }
  void Reset() noexcept {
    if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
  }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace platform
