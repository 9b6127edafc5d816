// The PNG decoder on Windows Imaging Component (the Windows back end of
// ogl/png_decode.h). It gives libpng's back end's result: the file's own
// header decides what is refused (any depth but 8, grey with alpha) and what
// type comes out, WIC decodes the pixels. Palette pictures keep their indices
// and palette; grey and RGB pass through 32-bit RGBA, so a tRNS chunk that WIC
// applies is dropped again (RGB gets alpha 255, as libpng's filler).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "ogl/image.h"
#include "ogl/png_chunks.h"
#include "ogl/png_decode.h"
#include "platform/com_win32.h"

namespace {

using platform::com_ptr;

struct png_header {
    uint32_t width = 0, height = 0;
    int depth = 0, colour = 0;
};

// The signature, IHDR first and a chain of whole chunks up to IEND, each
// critical chunk (upper-case first letter) with its right CRC: what libpng
// checks before it gives a picture (a file cut short is refused).
bool walk_chunks(const unsigned char* data, size_t size, png_header& h) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 + 25 || std::memcmp(data, signature, 8) != 0) return false;
    if (png_be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    h.width = png_be32(data + 16);
    h.height = png_be32(data + 20);
    h.depth = data[24];
    h.colour = data[25];
    size_t pos = 8;
    while (size - pos >= 12) {
        const uint32_t length = png_be32(data + pos);
        if (length > size - pos - 12) return false;
        const unsigned char* type = data + pos + 4;
        if (!png_chunk_crc_acceptable(data + pos, length)) return false;
        const bool end = std::memcmp(type, "IEND", 4) == 0;
        pos += 12 + static_cast<size_t>(length);
        if (end) return true;
    }
    return false;
}

// The first frame of a PNG in memory; false when WIC cannot read it.
bool open_frame(IWICImagingFactory* factory, const unsigned char* data, size_t size, com_ptr<IWICStream>& stream,
                com_ptr<IWICBitmapDecoder>& decoder, com_ptr<IWICBitmapFrameDecode>& frame) {
    HRESULT hr = factory->CreateStream(stream.out());
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromMemory(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(data)), static_cast<DWORD>(size));
    if (SUCCEEDED(hr)) hr = factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.out());
    if (SUCCEEDED(hr)) hr = decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand);
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.out());
    return SUCCEEDED(hr);
}

int decode(ogl_image* image, const unsigned char* data, size_t size) {
    png_header h;
    if (!data || !walk_chunks(data, size, h)) return 0;
    if (h.depth != 8 || h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFF || h.height > 0x7FFFFFFF) return 0;
    int bytes_per_pixel = 4;
    switch (h.colour) {
    case 3:
        image->type = OGL_IMAGE_INDEXED;
        bytes_per_pixel = 1;
        break;
    case 0:
        image->type = OGL_IMAGE_GREY;
        bytes_per_pixel = 1;
        break;
    case 2:
    case 6:
        image->type = OGL_IMAGE_RGBA;
        break;
    default:  // grey with alpha, or no PNG colour type
        return 0;
    }
    image->width = static_cast<int>(h.width);
    image->height = static_cast<int>(h.height);
    image->bits = 8;
    const uint64_t row_bytes = static_cast<uint64_t>(h.width) * bytes_per_pixel;
    if (row_bytes * h.height > image_byte_cap()) return 0;
    if (size > 0xFFFFFFFFu) return 0;  // WIC's memory streams take a 32-bit size

    platform::com_scope com;
    com_ptr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.out())))) {
        std::printf("png: the Windows Imaging Component is not available\n");
        return 0;
    }
    com_ptr<IWICStream> stream;
    com_ptr<IWICBitmapDecoder> decoder;
    com_ptr<IWICBitmapFrameDecode> frame;
    if (!open_frame(factory.get(), data, size, stream, decoder, frame)) return 0;
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || width != h.width || height != h.height) return 0;

    const UINT wic_stride = width * 4;
    const UINT wic_bytes = wic_stride * height;
    if (h.colour == 3) {
        WICPixelFormatGUID format{};
        if (FAILED(frame->GetPixelFormat(&format)) || format != GUID_WICPixelFormat8bppIndexed) return 0;
        com_ptr<IWICPalette> palette;
        UINT count = 0;
        if (FAILED(factory->CreatePalette(palette.out())) || FAILED(frame->CopyPalette(palette.get())) ||
            FAILED(palette->GetColorCount(&count)))
            return 0;
        WICColor colours[256] = {};
        if (count > 256) count = 256;
        if (FAILED(palette->GetColors(count, colours, &count))) return 0;
        image->palette = new (std::nothrow) uint32_t[256]();
        image->pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(row_bytes * height)));
        if (!image->palette || !image->pixels) return 0;
        for (UINT i = 0; i < count; ++i) image->palette[i] = colours[i] & 0x00FFFFFFu;  // ARGB: alpha dropped
        return SUCCEEDED(frame->CopyPixels(nullptr, width, width * height, image->pixels)) ? 1 : 0;
    }

    // Grey, RGB and RGBA through 32-bit RGBA.
    com_ptr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return 0;
    std::vector<unsigned char> rgba;
    try {
        rgba.resize(wic_bytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (FAILED(converter->CopyPixels(nullptr, wic_stride, wic_bytes, rgba.data()))) return 0;
    image->pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(row_bytes * height)));
    if (!image->pixels) return 0;
    const size_t pixels = static_cast<size_t>(width) * height;
    unsigned char* out = image->pixels;
    if (h.colour == 0) {
        for (size_t i = 0; i < pixels; ++i) out[i] = rgba[4 * i];
    } else {
        std::memcpy(out, rgba.data(), 4 * pixels);
        if (h.colour == 2)
            for (size_t i = 0; i < pixels; ++i) out[4 * i + 3] = 255;
    }
    return 1;
}

}  // namespace

int decode_png_bytes(ogl_image* image, const unsigned char* data, size_t size) { return decode(image, data, size); }
