// The COM helpers the Windows back ends share (platform/com_win32.h): the
// holder releases each reference it took exactly once, whichever way it lets
// go; COM on a thread is left only by the scope that entered it; a failed
// call's reason reads as the back ends log it.
#include <gtest/gtest.h>

#include <thread>

#include "platform/com_win32.h"

namespace {

using platform::com_ptr;
using platform::com_scope;

// An object with one reference, for the holder to take: 0 once released, and
// a wrapped count after a second release.
struct counted final : IUnknown {
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST(ComPtr, ReleasesEachReferenceOnce) {
    counted a, b, c, d;
    {
        com_ptr<IUnknown> p;
        EXPECT_FALSE(p);
        p.reset(&a);  // taken over, as from a call that returns one
        EXPECT_TRUE(p);
        EXPECT_EQ(p.get(), &a);
        *p.out() = &b;  // a creating call into a holder that still holds one
        EXPECT_EQ(a.refs, 0u);
        EXPECT_EQ(p.get(), &b);
        p.reset(&c);
        EXPECT_EQ(b.refs, 0u);
        p.reset();
        EXPECT_EQ(c.refs, 0u);
        EXPECT_FALSE(p);
        p.reset();  // nothing held: nothing released
        *p.out() = &d;
        EXPECT_EQ(d.refs, 1u);
    }
    EXPECT_EQ(d.refs, 0u);  // the end of the scope
    for (const counted* o : {&a, &b, &c}) EXPECT_EQ(o->refs, 0u);
}

// What a thread's COM is after scopes of ours have come and gone: probed by
// asking for a single-threaded apartment (S_OK: none was left behind, S_FALSE:
// one is still there, RPC_E_CHANGED_MODE: a multithreaded one is).
HRESULT probe_after(bool thread_has_sta, HRESULT& first, HRESULT& second) {
    HRESULT probe = E_FAIL;
    std::thread([&] {
        const HRESULT own = thread_has_sta ? CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) : E_FAIL;
        {
            const com_scope outer;
            first = outer.status();
            {
                const com_scope inner;
                second = inner.status();
            }
        }
        probe = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (SUCCEEDED(probe)) CoUninitialize();
        if (SUCCEEDED(own)) CoUninitialize();
    }).join();
    return probe;
}

TEST(ComScope, LeavesOnlyWhatItEntered) {
    HRESULT first = E_FAIL, second = E_FAIL;
    // A fresh thread: entered, entered again, both left.
    EXPECT_EQ(probe_after(false, first, second), S_OK);
    EXPECT_EQ(first, S_OK);
    EXPECT_EQ(second, S_FALSE);
    // A thread already in a single-threaded apartment keeps it.
    EXPECT_EQ(probe_after(true, first, second), S_FALSE);
    EXPECT_EQ(first, RPC_E_CHANGED_MODE);
    EXPECT_EQ(second, RPC_E_CHANGED_MODE);
}

TEST(HrText, NamesTheStepAndTheCode) {
    const struct {
        const char* step;
        HRESULT hr;
        const char* text;
    } cases[] = {
        {"opening the sound device", E_OUTOFMEMORY, "opening the sound device failed (0x8007000e)"},
        {"decoding the MP3", static_cast<HRESULT>(0x88890004), "decoding the MP3 failed (0x88890004)"},
        {"x", S_FALSE, "x failed (0x00000001)"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::hr_text(c.step, c.hr), c.text) << c.step;
}

}  // namespace
