// Windows only: the two COM helpers the Windows back ends share (audio
// through Media Foundation, PNG through WIC).
#pragma once
#include <objbase.h>

namespace platform {

// Releases a COM pointer at the end of its scope.
template <class T>
struct com_ptr {
    T* p = nullptr;
    com_ptr() = default;
    com_ptr(const com_ptr&) = delete;
    com_ptr& operator=(const com_ptr&) = delete;
    ~com_ptr() {
        if (p) p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// COM on this thread for a scope. A thread already in another apartment
// keeps it (RPC_E_CHANGED_MODE), which serves these in-process objects as well.
class com_scope {
public:
    com_scope() : mine_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    com_scope(const com_scope&) = delete;
    com_scope& operator=(const com_scope&) = delete;
    ~com_scope() {
        if (mine_) CoUninitialize();
    }

private:
    bool mine_;
};

}  // namespace platform
