/*
 * Decodes a JPEG held in memory into one RGBA8 level. decodeJPEG checks the signature and length,
 * lets decodeRGBA drive the library and copies the returned pixels into out. The library reports
 * trouble through the callbacks failExit, onMessage and onProgress, which leave it by longjmp;
 * control then lands back in decodeRGBA, which frees what it holds and returns null.
 */
#include "platform/image/JpegImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "platform/image/ImageLimits.h"

namespace Platform {
namespace {

const int kMaxScans = 256;  // a progressive file with more is taken as hostile

struct ErrorManager {
    // Must stay the first member: info->err points at it, and the callbacks cast that pointer back
    // to ErrorManager to reach jump.
    jpeg_error_mgr base;
    jmp_buf jump;
};

void failExit(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

void onMessage(j_common_ptr info, int level) {
    // The library passes -1 for a warning about damaged data and 0 or more for trace messages,
    // which are ignored here.
    if (level < 0) std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void onProgress(j_common_ptr info) {
    // Even a few bytes of scan data can cost a pass over the whole picture, so the number of scans
    // is bounded as well as the picture size.
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Plain C data only between setjmp and longjmp: the pixels are returned in a
// malloc'd buffer the caller frees.
uint8_t* decodeRGBA(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    jpeg_progress_mgr progress;
    // Assigned after setjmp and read after a longjmp; without volatile its value there would be
    // indeterminate and free could get a wrong pointer.
    uint8_t* volatile pixels = nullptr;
    // Zeroed so that jpeg_destroy_decompress finds nothing to release if creation itself fails.
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = failExit;
    errors.base.emit_message = onMessage;
    // Has to be armed before jpeg_create_decompress, the first call that can end in failExit.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    progress.progress_monitor = onProgress;
    // Must follow jpeg_create_decompress, which would wipe this pointer.
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !imageSizeAllowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (info.output_width != info.image_width || info.output_height != info.image_height ||
        info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    const size_t stride = size_t(info.output_width) * 4;
    pixels = static_cast<uint8_t*>(std::malloc(stride * info.output_height));
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // jpeg_read_scanlines advances output_scanline, which both places the next row and ends the
    // loop.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    *width = info.output_width;
    *height = info.output_height;
    jpeg_destroy_decompress(&info);
    return pixels;
}

}  // namespace

bool isJPEG(const uint8_t* data, size_t size) { return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF; }

bool decodeJPEG(const uint8_t* data, size_t size, Image& out) {
    out.levels.clear();
    if (!isJPEG(data, size) || size > 0x7FFFFFFF) return false;
    uint32_t width = 0, height = 0;
    uint8_t* pixels = decodeRGBA(data, size, &width, &height);
    if (!pixels) return false;
    ImageLevel level;
    level.width = width;
    level.height = height;
    level.data.assign(pixels, pixels + size_t(width) * height * 4);
    std::free(pixels);
    out.format = PixelFormat::RGBA8;
    out.levels.push_back(std::move(level));
    return true;
}

}  // namespace Platform
