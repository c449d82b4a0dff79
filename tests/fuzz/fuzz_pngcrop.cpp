// The streaming PNG crop against the whole-picture path on fuzzed files and
// rectangles: whenever StreamCropPng takes a file, it must write the very bytes
// CDib::Load + CDib::SavePng write for the rectangle, or fail with the same code
// and leave no file, wherever the damage lies. Whatever it declines must leave
// nothing behind. What both write must decode to the rectangle of the picture.
//
// Input: a five-byte head, then the file.
//   [0] left, [1] top      signed bytes
//   [2] width, [3] height  of the rectangle, unsigned bytes
//   [4] bit 0: give every chunk its right CRC (so that mutations reach the
//              decoder rather than only the CRC check); bit 1: right edge at
//              INT32_MAX; bit 2: bottom edge at INT32_MAX (the cropper's
//              "whole picture"); bit 3: deflate bands of at least 64 bytes
//              rather than the writer's 256 KiB, so small pictures are banded;
//              bit 4: one processor rather than three; bit 5: the image data
//              read row by row (zlib), not at once (libdeflate), on both paths
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "formats/Dib.h"
#include "formats/PngStreamCrop.h"
#include "core/ProcessorPool.h"
#include "formats/PngOptions.h"
#include "tests/unit/PngLoadWith.h"

namespace {

constexpr size_t kHead = 5;

void RemoveFolder();

// A folder of this process's own, emptied and removed at exit: the checks count
// what lies in it.
const std::string& Folder() {
    static const std::string s_strFolder = "/tmp/skiv_fuzz_pngcrop_" + std::to_string(static_cast<long>(getpid()));
    static const bool s_bMade = [] {
        mkdir(s_strFolder.c_str(), 0700);
        std::atexit(RemoveFolder);  // runs before s_strFolder goes, as made after it
        return true;
    }();
    (void)s_bMade;
    return s_strFolder;
}

void RemoveFolder() {
    const std::string& strFolder = Folder();
    if (DIR* d = opendir(strFolder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') std::remove((strFolder + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(strFolder.c_str());
}

uint32_t Get32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Rewrites the CRC of every whole chunk after the signature.
void FixCrcs(std::vector<uint8_t>& v) {
    size_t at = 8;
    while (at + 12 <= v.size()) {
        uint32_t nLength = Get32(&v[at]);
        if (nLength > v.size() - at - 12) break;
        uLong nCrc = crc32(0L, &v[at + 4], static_cast<uInt>(nLength + 4));
        uint8_t* p = &v[at + 8 + nLength];
        p[0] = static_cast<uint8_t>(nCrc >> 24);
        p[1] = static_cast<uint8_t>(nCrc >> 16);
        p[2] = static_cast<uint8_t>(nCrc >> 8);
        p[3] = static_cast<uint8_t>(nCrc);
        at += 12 + nLength;
    }
}

bool ReadAll(const std::string& strPath, std::vector<uint8_t>& out) {
    out.clear();
    FILE* f = std::fopen(strPath.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

bool Exists(const std::string& strPath) { return access(strPath.c_str(), F_OK) == 0; }

// The names in the folder other than . and ..
size_t CountEntries(const std::string& strFolder) {
    size_t n = 0;
    if (DIR* d = opendir(strFolder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++n;
        closedir(d);
    }
    return n;
}

[[noreturn]] void Fault(const char* pszWhat, int32_t nStream, int32_t nWhole) {
    std::fprintf(stderr, "fuzz_pngcrop: %s (stream %d, whole picture %d)\n", pszWhat, nStream, nWhole);
    __builtin_trap();
}

// The written file holds the rectangle of the picture, pixel for pixel.
bool HoldsRectangle(const std::string& strPath, const CDib& dib, int32_t left, int32_t top, int32_t right,
                    int32_t bottom) {
    CDib out;
    if (out.Load(strPath.c_str()) != kDibOk) return false;
    if (!ClipToPicture(dib.Width(), dib.Height(), left, top, right, bottom)) return false;
    if (out.Width() != right - left || out.Height() != bottom - top || out.BitCount() != 24) return false;
    for (int32_t y = 0; y < out.Height(); ++y)
        for (int32_t x = 0; x < out.Width(); ++x) {
            const DibRgbQuad a = out.GetPixelQuad(x, y), b = dib.GetPixelQuad(left + x, top + y);
            if (a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue) return false;
        }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < kHead) return 0;
    static const std::string s_strIn = Folder() + "/in.png";
    static const std::string s_strStream = Folder() + "/stream.png";
    static const std::string s_strWhole = Folder() + "/whole.png";

    std::vector<uint8_t> file(pData + kHead, pData + nSize);
    const uint8_t nFlags = pData[4];
    if (nFlags & 1) FixCrcs(file);
    int32_t left = static_cast<int8_t>(pData[0]);
    int32_t top = static_cast<int8_t>(pData[1]);
    int32_t right = (nFlags & 2) ? INT32_MAX : left + pData[2];
    int32_t bottom = (nFlags & 4) ? INT32_MAX : top + pData[3];

    // The writer's band size and processors for this input.
    CProcessorPool pool((nFlags & 16) ? 1 : 3);
    PngOptions options;
    options.pPool = &pool;
    if (nFlags & 8) options.nBandBytes = 64;
    if (nFlags & 32) options.nInflateAtOnceBytes = 0;
    std::remove(s_strStream.c_str());
    std::remove(s_strWhole.c_str());
    FILE* f = std::fopen(s_strIn.c_str(), "wb");
    if (!f) return 0;
    if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    const int32_t nStream = StreamCropPng(s_strIn.c_str(), s_strStream.c_str(), left, top, right, bottom, options);
    if (nStream == kStreamCropNotApplicable) {
        if (CountEntries(Folder()) != 1) Fault("a declined file left something behind", nStream, 0);
        return 0;
    }
    if (nStream != kDibOk && Exists(s_strStream)) Fault("a failed crop left an output file", nStream, 0);

    CDib dib;
    int32_t nWhole = skivtest::LoadPngWith(s_strIn, options, dib);
    // Not a PNG where the loader looks: its other branches tell.
    if (nWhole == kDibUnsupported) nWhole = dib.Load(s_strIn.c_str());
    if (nWhole == kDibOk) nWhole = dib.SavePng(s_strWhole.c_str(), left, top, right, bottom, options);

    if (nStream == kDibOk && nWhole == kDibOk) {
        std::vector<uint8_t> a, b;
        if (!ReadAll(s_strStream, a) || !ReadAll(s_strWhole, b)) Fault("an output file is missing", nStream, nWhole);
        if (a != b) Fault("the two paths wrote different bytes", nStream, nWhole);
        if (!HoldsRectangle(s_strStream, dib, left, top, right, bottom))
            Fault("the output does not hold the rectangle", nStream, nWhole);
    } else if (nStream == kDibOk) {
        // The stream does not hold the picture, which the other path may fail to.
        if (nWhole != kDibNoMemory) Fault("only the whole-picture path failed", nStream, nWhole);
    } else if (nStream != nWhole) {
        Fault("the two paths gave different codes", nStream, nWhole);
    }
    // The input and at most the two outputs: no temporary file survives.
    size_t nExpected = 1 + (nStream == kDibOk) + (nWhole == kDibOk);
    if (CountEntries(Folder()) != nExpected) Fault("a temporary file was left", nStream, nWhole);
    return 0;
}
