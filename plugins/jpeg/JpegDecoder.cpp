#include "plugins/jpeg/JpegDecoder.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>
// clang-format off
#include <jerror.h>
// clang-format on

#include "formats/SusieInterface.h"
#include "plugins/common/Orientation.h"
#include "plugins/common/SpiPicture.h"
#include "plugins/jpeg/ExifOrientation.h"

namespace {

constexpr int kExifMarker = JPEG_APP0 + 1;
// A progressive picture may have any number of scans, each a pass over the
// whole picture; real ones have about ten. Beyond this it is an attack on time.
constexpr int kMaxScans = 500;
// Rows between two calls of the progress function.
constexpr int32_t kProgressRows = 64;

// libjpeg reports through these instead of exit() and stderr: an error (and a
// premature end of the data, which libjpeg only warns about) jumps back to the
// decoder with its result.
struct CJpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    int nResult;
};

void JumpBack(j_common_ptr cinfo, int nResult) {
    CJpegError* pError = reinterpret_cast<CJpegError*>(cinfo->err);
    pError->nResult = nResult;
    std::longjmp(pError->jump, 1);
}

void OnError(j_common_ptr cinfo) {
    switch (cinfo->err->msg_code) {
    case JERR_BAD_PRECISION:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_BAD_J_COLORSPACE: JumpBack(cinfo, kSusieUnknownFormat); break;
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW: JumpBack(cinfo, kSusieNoMemory); break;
    default: JumpBack(cinfo, kSusieBroken);
    }
}

void OnMessage(j_common_ptr cinfo, int nLevel) {
    // Level -1 is a warning; of those only the end of the data makes the
    // picture unusable. Corrupt bytes that libjpeg steps over are shown as it
    // decodes them, as every viewer does.
    if (nLevel == -1 && cinfo->err->msg_code == JWRN_JPEG_EOF) JumpBack(cinfo, kSusieEndOfFile);
}

void OnOutput(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        JumpBack(cinfo, kSusieBroken);
}

// A decompressor with our handlers, destroyed with the object.
class CJpegReader {
public:
    CJpegReader(const uint8_t* pData, size_t nSize, uint64_t nMemoryLimit)
        : m_pData(pData), m_nSize(nSize), m_nMemoryLimit(nMemoryLimit) {
        cinfo.err = jpeg_std_error(&error.mgr);
        error.mgr.error_exit = OnError;
        error.mgr.emit_message = OnMessage;
        error.mgr.output_message = OnOutput;
        error.nResult = kSusieOk;
    }
    // Everything that may raise an error, so only after the caller's setjmp:
    // libjpeg refuses empty data already here.
    void Start() {
        jpeg_create_decompress(&cinfo);
        m_bCreated = true;
        // libjpeg's own blocks (a progressive picture's coefficients) are
        // bounded as the picture is: beyond this it needs a backing store and
        // fails instead.
        cinfo.mem->max_memory_to_use = static_cast<long>(m_nMemoryLimit < LONG_MAX ? m_nMemoryLimit : LONG_MAX);
        progress.progress_monitor = OnProgress;
        cinfo.progress = &progress;
        // libjpeg reads the memory as unsigned long bytes; a longer picture
        // is cut where the type ends, which the host could not hold anyway.
        const unsigned long nLength = m_nSize > ULONG_MAX ? ULONG_MAX : static_cast<unsigned long>(m_nSize);
        jpeg_mem_src(&cinfo, m_pData, nLength);
        jpeg_save_markers(&cinfo, kExifMarker, 0xFFFF);
    }
    ~CJpegReader() {
        if (m_bCreated) jpeg_destroy_decompress(&cinfo);
    }
    CJpegReader(const CJpegReader&) = delete;
    CJpegReader& operator=(const CJpegReader&) = delete;

    jpeg_decompress_struct cinfo;
    CJpegError error;
    jpeg_progress_mgr progress;

    int Orientation() const {
        for (jpeg_saved_marker_ptr p = cinfo.marker_list; p; p = p->next) {
            if (p->marker == kExifMarker && p->data_length >= 6 && std::memcmp(p->data, "Exif\0\0", 6) == 0)
                return ExifOrientation(p->data, p->data_length);
        }
        return 1;
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    uint64_t m_nMemoryLimit;
    bool m_bCreated = false;
};

bool IsGrey(const jpeg_decompress_struct& cinfo) { return cinfo.jpeg_color_space == JCS_GRAYSCALE; }
bool IsInk(const jpeg_decompress_struct& cinfo) {
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

// One ink value of 0 (none) to 255 (full) times the paper: Adobe's files store
// the inks inverted, 255 for none.
inline uint8_t InkToLight(unsigned c, unsigned k, bool bInverted) {
    if (!bInverted) {
        c = 255 - c;
        k = 255 - k;
    }
    return static_cast<uint8_t>((c * k + 127) / 255);
}

// The part of DecodeJpeg that may be jumped out of: no object with a destructor
// is made here after the jump point.
int DecodeWith(CJpegReader& reader, CSpiPicture& picture, uint8_t* pInkRow) {
    jpeg_decompress_struct& cinfo = reader.cinfo;
    if (setjmp(reader.error.jump)) return reader.error.nResult;
    reader.Start();
    jpeg_read_header(&cinfo, TRUE);
    const bool bGrey = IsGrey(cinfo), bInk = IsInk(cinfo);
    const int nBits = bGrey ? 8 : 24;
    const int nOrientation = reader.Orientation();
    const bool bSwap = OrientationSwapsSides(nOrientation);
    const int64_t w = cinfo.image_width, h = cinfo.image_height;
    int nResult = picture.CheckSize(bSwap ? h : w, bSwap ? w : h, nBits);
    if (nResult != kSusieOk) return nResult;
    cinfo.out_color_space = bGrey ? JCS_GRAYSCALE : bInk ? JCS_CMYK : JCS_EXT_BGR;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    const int32_t nWidth = static_cast<int32_t>(cinfo.output_width);
    const int32_t nHeight = static_cast<int32_t>(cinfo.output_height);
    nResult = picture.Create(bSwap ? nHeight : nWidth, bSwap ? nWidth : nHeight, nBits);
    if (nResult != kSusieOk) return nResult;
    if (bGrey) picture.SetGreyPalette();
    const int nBytes = nBits / 8;
    COrientedRows rows(picture, nOrientation, nWidth, nHeight, nBytes);
    // Rows that can be written in place are; the others go through one row
    // buffer (4 bytes a pixel, room for the inks too).
    const bool bInverted = cinfo.saw_Adobe_marker;
    for (int32_t y = 0; y < nHeight; y++) {
        if (y % kProgressRows == 0 && !picture.Progress(y, nHeight)) return kSusieAborted;
        uint8_t* pDirect = bInk ? nullptr : rows.DirectRow(y);
        JSAMPROW pRow = pDirect ? pDirect : pInkRow;
        if (jpeg_read_scanlines(&cinfo, &pRow, 1) != 1) return kSusieBroken;
        if (bInk) {
            for (int32_t x = 0; x < nWidth; x++) {
                const uint8_t* p = pInkRow + 4 * static_cast<size_t>(x);
                uint8_t* q = pInkRow + 3 * static_cast<size_t>(x);
                const uint8_t r = InkToLight(p[0], p[3], bInverted), g = InkToLight(p[1], p[3], bInverted),
                              b = InkToLight(p[2], p[3], bInverted);
                q[0] = b, q[1] = g, q[2] = r;
            }
        }
        if (!pDirect) rows.Place(y, pInkRow);
    }
    // The picture is whole; what follows its last scan (a missing end marker)
    // no longer matters, so the rest of the stream is not read.
    return kSusieOk;
}

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};

}  // namespace

bool IsJpegHead(const uint8_t* pHead, size_t nHead) {
    return nHead >= 3 && pHead[0] == 0xFF && pHead[1] == 0xD8 && pHead[2] == 0xFF;
}

int ReadJpegInfo(const uint8_t* pData, size_t nSize, CSpiInfo& info) {
    CJpegReader reader(pData, nSize, kDibMaxPixelBytes);
    if (setjmp(reader.error.jump)) return reader.error.nResult;
    reader.Start();
    jpeg_read_header(&reader.cinfo, TRUE);
    const bool bSwap = OrientationSwapsSides(reader.Orientation());
    info.nWidth = static_cast<int32_t>(bSwap ? reader.cinfo.image_height : reader.cinfo.image_width);
    info.nHeight = static_cast<int32_t>(bSwap ? reader.cinfo.image_width : reader.cinfo.image_height);
    info.nBitCount = IsGrey(reader.cinfo) ? 8 : 24;
    return kSusieOk;
}

int DecodeJpeg(const uint8_t* pData, size_t nSize, CSpiPicture& picture) {
    if (!IsJpegHead(pData, nSize)) return kSusieUnknownFormat;
    // The row buffer is sized from the header, which needs a reader of its own:
    // the widest row libjpeg may deliver is 65500 pixels of 4 bytes.
    std::unique_ptr<uint8_t, FreeDeleter> pRow(static_cast<uint8_t*>(std::malloc(size_t{JPEG_MAX_DIMENSION} * 4)));
    if (!pRow) return kSusieNoMemory;
    CJpegReader reader(pData, nSize, picture.MaxPixelBytes());
    const int nResult = DecodeWith(reader, picture, pRow.get());
    if (nResult != kSusieOk) picture.Release();
    return nResult;
}

const CSpiFormat& JpegFormat() {
    static const char* const s_apszTypes[] = {"*.jpg;*.jpeg;*.jpe;*.jfif", "JPEG 画像", nullptr};
    static const CSpiFormat s_format = {"skiv JPEG plug-in (libjpeg-turbo)", s_apszTypes, IsJpegHead, ReadJpegInfo,
                                        DecodeJpeg};
    return s_format;
}
