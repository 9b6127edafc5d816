// Captured frames written as PNG files through the Windows Imaging Component:
// a PNG encoder on a file stream, one frame of 24-bit BGR rows.
#include <windows.h>
#include <wincodec.h>

#include <string>
#include <vector>

#include "platform/com_win32.h"
#include "capture/frame_image.h"

namespace {

using platform::com_ptr;

// The first call measures the UTF-8 text in wide characters, terminator included; the resize drops
// that terminator, and when conversion fails the one-character buffer leaves an empty string.
std::wstring wide(const std::string& s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(n > 0 ? n : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, &w[0], n);
    w.resize(w.size() - 1);
    return w;
}

}  // namespace

// WIC's encoder chooses its own effort: png_effort is not passed on.
bool write_png(const std::string& path, const frame_image& img, png_effort) {
    // An empty picture is refused before any COM work.
    if (img.width <= 0 || img.height <= 0) return false;
    platform::com_scope com;
    com_ptr<IWICImagingFactory> factory;
    com_ptr<IWICStream> stream;
    com_ptr<IWICBitmapEncoder> encoder;
    com_ptr<IWICBitmapFrameEncode> frame;
    com_ptr<IPropertyBag2> options;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.out()))))
        return false;
    // Each step runs only when the one before it succeeded; the first failure returns false.
    if (FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromFilename(wide(path).c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.out(), options.out())) || FAILED(frame->Initialize(options.get())) ||
        FAILED(frame->SetSize(static_cast<UINT>(img.width), static_cast<UINT>(img.height))))
        return false;
    // SetPixelFormat may answer with a different format it prefers; only 24-bit BGR matches the
    // rows built below, so any other answer fails.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR) return false;
    // RGBA (alpha dropped) to the encoder's BGR rows.
    const UINT stride = static_cast<UINT>(img.width) * 3;
    // Rows are packed with no padding, so the stride is exactly width * 3.
    std::vector<BYTE> bgr(static_cast<size_t>(stride) * img.height);
    // The fourth byte of each RGBA pixel is skipped, and red and blue trade places.
    for (size_t i = 0, n = static_cast<size_t>(img.width) * img.height; i < n; ++i) {
        bgr[3 * i] = img.rgba[4 * i + 2];
        bgr[3 * i + 1] = img.rgba[4 * i + 1];
        bgr[3 * i + 2] = img.rgba[4 * i];
    }
    // The frame is committed before the encoder, which finishes the file.
    if (FAILED(frame->WritePixels(static_cast<UINT>(img.height), stride, static_cast<UINT>(bgr.size()), bgr.data())) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return false;
    return true;
}
