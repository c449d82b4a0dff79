/*
 * Decodes a WebP held in memory into a 24-bit picture. The header gives the size and tells whether
 * the file is animated; the picture is created from that, and then one of two paths fills it. A
 * still is decoded straight into the picture's pixels, while an animation's first frame is drawn
 * on libwebp's canvas and copied over. Both paths need the picture to exist already at the
 * header's size, and their caller releases it when they fail.
 */
#include "plugins/webp/WebpDecoder.h"

#include <cstring>

#include <webp/decode.h>
#include <webp/demux.h>

#include "formats/SusieInterface.h"
#include "plugins/common/SpiPicture.h"

namespace {

// Data that stops short gets its own result, apart from data that is wrong; statuses not listed
// count as broken.
int ResultOf(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_OK: return kSusieOk;
    case VP8_STATUS_OUT_OF_MEMORY: return kSusieNoMemory;
    case VP8_STATUS_UNSUPPORTED_FEATURE: return kSusieUnknownFormat;
    case VP8_STATUS_NOT_ENOUGH_DATA:
    case VP8_STATUS_SUSPENDED: return kSusieEndOfFile;
    default: return kSusieBroken;
    }
}

// A still picture straight into the pixel block: libwebp writes BGR rows
// bottom-up when asked to flip, as the block holds them.
int DecodeStill(const uint8_t* pData, size_t nSize, CSpiPicture& picture) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return kSusieBroken;
    config.options.flip = 1;
    config.output.colorspace = MODE_BGR;
    config.output.is_external_memory = 1;
    // The last row has the lowest address in a bottom-up block, so it is the start of the buffer.
    // With 3 rows, flipping puts the top one 2 strides further on.
    config.output.u.RGBA.rgba = picture.Row(picture.Height() - 1);
    config.output.u.RGBA.stride = static_cast<int>(picture.Stride());
    config.output.u.RGBA.size = picture.Stride() * static_cast<size_t>(picture.Height());
    const int nResult = ResultOf(WebPDecode(pData, nSize, &config));
    // Frees only what libwebp allocated; the external pixel block stays with the picture.
    WebPFreeDecBuffer(&config.output);
    return nResult;
}

// The first frame as the animation shows it: drawn on the canvas.
int DecodeFirstFrame(const uint8_t* pData, size_t nSize, CSpiPicture& picture) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return kSusieBroken;
    // Blue comes first, as in the picture, so the copy takes three bytes and skips the alpha.
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    WebPData data = {pData, nSize};
    WebPAnimDecoder* pDecoder = WebPAnimDecoderNew(&data, &options);
    if (!pDecoder) return kSusieBroken;
    int nResult = kSusieBroken;
    WebPAnimInfo info;
    uint8_t* pFrame = nullptr;
    int nTimestamp = 0;
    // The copy loop steps through the canvas by the picture's size, so a canvas of another size
    // would be read at wrong places or past its end.
    if (WebPAnimDecoderGetInfo(pDecoder, &info) && static_cast<int64_t>(info.canvas_width) == picture.Width() &&
        static_cast<int64_t>(info.canvas_height) == picture.Height() &&
        WebPAnimDecoderGetNext(pDecoder, &pFrame, &nTimestamp) && pFrame) {
        for (int32_t y = 0; y < picture.Height(); y++) {
            const uint8_t* pIn = pFrame + static_cast<size_t>(y) * picture.Width() * 4;
            uint8_t* pOut = picture.Row(y);
            for (int32_t x = 0; x < picture.Width(); x++, pIn += 4, pOut += 3) {
                pOut[0] = pIn[0];
                pOut[1] = pIn[1];
                pOut[2] = pIn[2];
            }
        }
        nResult = kSusieOk;
    }
    // The frame lies in the decoder's memory, so this has to come after the copy.
    WebPAnimDecoderDelete(pDecoder);
    return nResult;
}

}  // namespace

bool IsWebpHead(const uint8_t* pHead, size_t nHead) {
    // Bytes 4 to 7 hold the RIFF size, which is not compared here.
    return nHead >= 12 && std::memcmp(pHead, "RIFF", 4) == 0 && std::memcmp(pHead + 8, "WEBP", 4) == 0;
}

int ReadWebpInfo(const uint8_t* pData, size_t nSize, CSpiInfo& info) {
    WebPBitstreamFeatures features;
    const int nResult = ResultOf(WebPGetFeatures(pData, nSize, &features));
    if (nResult != kSusieOk) return nResult;
    info.nWidth = features.width;
    info.nHeight = features.height;
    // Alpha doesn't change the depth, matching what decoding creates.
    info.nBitCount = 24;
    return kSusieOk;
}

int DecodeWebp(const uint8_t* pData, size_t nSize, CSpiPicture& picture) {
    if (!IsWebpHead(pData, nSize)) return kSusieUnknownFormat;
    WebPBitstreamFeatures features;
    int nResult = ResultOf(WebPGetFeatures(pData, nSize, &features));
    if (nResult != kSusieOk) return nResult;
    // An animation's canvas is 4 bytes a pixel in libwebp's own memory.
    nResult = picture.CheckSize(features.width, features.height, features.has_animation ? 32 : 24);
    if (nResult != kSusieOk) return nResult;
    nResult = picture.Create(features.width, features.height, 24);
    if (nResult != kSusieOk) return nResult;
    // The only chance to abort: each path then decodes in one go without asking again.
    if (!picture.Progress(0, features.height)) {
        picture.Release();
        return kSusieAborted;
    }
    nResult = features.has_animation ? DecodeFirstFrame(pData, nSize, picture) : DecodeStill(pData, nSize, picture);
    // A failed decode may have written some rows already, so no half-filled picture is left to the
    // caller.
    if (nResult != kSusieOk) picture.Release();
    return nResult;
}

const CSpiFormat& WebpFormat() {
    static const char* const s_apszTypes[] = {"*.webp", "WebP 画像", nullptr};
    static const CSpiFormat s_format = {"skiv WebP plug-in (libwebp)", s_apszTypes, IsWebpHead, ReadWebpInfo,
                                        DecodeWebp};
    return s_format;
}
