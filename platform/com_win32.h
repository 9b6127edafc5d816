// Windows only: how the Windows back ends hold COM (sound through WASAPI and
// Media Foundation, PNG read and written through WIC): the owner of a COM
// pointer, COM on a thread for a scope, and a failed call's reason.
#pragma once
#include <objbase.h>

#include <cstdio>
#include <string>

namespace platform {

// Owns one reference to a COM object and releases it at the end of its scope.
template <class T>
class com_ptr {
public:
    com_ptr() = default;
    com_ptr(const com_ptr&) = delete;
    com_ptr& operator=(const com_ptr&) = delete;
    ~com_ptr() { reset(); }

    // Where a call that creates an object puts its reference; one held
    // before is released first.
    T** out() {
        reset();
        return &p_;
    }
    // Takes over the reference `taken` (a call that returns one), releasing
    // the one held before.
    void reset(T* taken = nullptr) {
        if (p_) p_->Release();
        p_ = taken;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// COM on this thread for a scope. A thread already in another apartment
// keeps it (RPC_E_CHANGED_MODE), which serves these in-process objects as well.
class com_scope {
public:
    com_scope() : status_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    com_scope(const com_scope&) = delete;
    com_scope& operator=(const com_scope&) = delete;
    ~com_scope() {
        if (SUCCEEDED(status_)) CoUninitialize();
    }
    // What CoInitializeEx answered.
    HRESULT status() const { return status_; }

private:
    HRESULT status_;
};

// "STEP failed (0x8007000e)": a failed call's reason as the back ends report it.
inline std::string hr_text(const char* step, HRESULT hr) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s failed (0x%08lx)", step, static_cast<unsigned long>(hr));
    return buf;
}

}  // namespace platform
