// Small PNG and BMP files built in the tests: PNGs through libpng's own write API
// (so the reader under test meets what a real encoder writes), a picture whose
// pixels all differ from their neighbours, hand-made chunk streams for damaged
// headers, and uncompressed BMPs byte by byte.
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace skivtest {

struct PngText {
    int nCompression;  // PNG_TEXT_COMPRESSION_NONE or _zTXt
    std::string strKey;
    std::string strText;
};

// A picture the tests write as a PNG of their own (EncodePng): its header's
// values, palette, text chunks and packed rows.
struct PngPicture {
    uint32_t w = 1;
    uint32_t h = 1;
    int nDepth = 8;
    int nColorType = PNG_COLOR_TYPE_GRAY;
    int nInterlace = PNG_INTERLACE_NONE;
    std::vector<png_color> palette;
    std::vector<PngText> textsBefore;  // written before the image data
    std::vector<PngText> textsAfter;   // written after it
    // Packed rows as the PNG holds them, top row first.
    std::vector<std::vector<uint8_t>> rows;
    int nLevel = -1;        // zlib's level; -1 libpng's default, 0 stored
    size_t nIdatBytes = 0;  // the IDAT chunks' size; 0 libpng's own
};

// A w x h picture whose pixels differ from their neighbours in every channel, so
// a wrong column, row or channel order shows in the bytes.
inline PngPicture VariedPicture(int nColorType, uint32_t w, uint32_t h, int nDepth = 8,
                                int nInterlace = PNG_INTERLACE_NONE) {
    PngPicture picture;
    picture.w = w;
    picture.h = h;
    picture.nDepth = nDepth;
    picture.nColorType = nColorType;
    picture.nInterlace = nInterlace;
    int nChannels = nColorType == PNG_COLOR_TYPE_RGB          ? 3
                    : nColorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                    : nColorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                              : 1;
    if (nColorType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 256; ++i)
            picture.palette.push_back(
                png_color{static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 3)});
    }
    uint32_t nSeed = 12345;
    for (uint32_t y = 0; y < h; ++y) {
        std::vector<uint8_t> row;
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < nChannels * nDepth / 8; ++c) {
                nSeed = nSeed * 1103515245u + 12345u;
                // Smooth with some noise, as a photo is, so every filter type gets chosen.
                row.push_back(static_cast<uint8_t>(x * 3 + y * 5 + c * 60 + ((nSeed >> 16) & 7)));
            }
        picture.rows.push_back(row);
    }
    return picture;
}

inline void PNGCBAPI FixturePngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
inline void PNGCBAPI FixturePngWarning(png_structp, png_const_charp) {}

inline std::vector<png_text> ToPngTexts(const std::vector<PngText>& texts) {
    std::vector<png_text> out(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        std::memset(&out[i], 0, sizeof(png_text));
        out[i].compression = texts[i].nCompression;
        out[i].key = const_cast<char*>(texts[i].strKey.c_str());
        out[i].text = const_cast<char*>(texts[i].strText.c_str());
        out[i].text_length = texts[i].strText.size();
    }
    return out;
}

// Encodes the described picture into bytes; false when libpng refused it.
inline bool EncodePng(const PngPicture& picture, std::vector<uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FixturePngError, FixturePngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_text> before = ToPngTexts(picture.textsBefore);
    std::vector<png_text> after = ToPngTexts(picture.textsAfter);
    std::vector<png_bytep> rowPtrs;
    for (const auto& r : picture.rows) rowPtrs.push_back(const_cast<png_bytep>(r.data()));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        [](png_structp) {});
    if (picture.nLevel >= 0) png_set_compression_level(png, picture.nLevel);
    if (picture.nIdatBytes > 0) png_set_compression_buffer_size(png, picture.nIdatBytes);
    png_set_IHDR(png, info, picture.w, picture.h, picture.nDepth, picture.nColorType, picture.nInterlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    if (!before.empty()) png_set_text(png, info, before.data(), static_cast<int>(before.size()));
    png_write_info(png, info);
    png_write_image(png, rowPtrs.data());
    if (!after.empty()) png_set_text(png, info, after.data(), static_cast<int>(after.size()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A w x h PNG of the colour type and depth whose samples are all 0 (a palette
// of 2^depth entries for a palette picture).
inline std::vector<uint8_t> ZeroPng(uint32_t w, uint32_t h, int nColorType, int nDepth = 8) {
    PngPicture picture;
    picture.w = w;
    picture.h = h;
    picture.nDepth = nDepth;
    picture.nColorType = nColorType;
    if (nColorType == PNG_COLOR_TYPE_PALETTE) picture.palette.assign(size_t(1) << nDepth, png_color{1, 2, 3});
    const int nSamples = nColorType == PNG_COLOR_TYPE_RGB          ? 3
                         : nColorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : nColorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                   : 1;
    picture.rows.assign(h, std::vector<uint8_t>((w * nSamples * nDepth + 7) / 8, 0));
    std::vector<uint8_t> v;
    EncodePng(picture, v);
    return v;
}

// A PNG read back with libpng, untransformed: packed rows top first.
struct DecodedPng {
    uint32_t w = 0, h = 0;
    int nDepth = 0, nColorType = 0, nInterlace = 0;
    std::vector<png_color> palette;
    std::vector<PngText> texts;
    std::vector<std::vector<uint8_t>> rows;
};

inline bool DecodePngFile(const std::string& strPath, DecodedPng& out) {
    FILE* f = std::fopen(strPath.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FixturePngError, FixturePngWarning);
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    std::vector<png_bytep> rowPtrs;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, &endInfo);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    png_get_IHDR(png, info, &out.w, &out.h, &out.nDepth, &out.nColorType, &out.nInterlace, nullptr, nullptr);
    png_colorp pal = nullptr;
    int nPal = 0;
    if (png_get_PLTE(png, info, &pal, &nPal)) out.palette.assign(pal, pal + nPal);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t nRow = png_get_rowbytes(png, info);
    out.rows.assign(out.h, std::vector<uint8_t>(nRow));
    for (auto& r : out.rows) rowPtrs.push_back(r.data());
    png_read_image(png, rowPtrs.data());
    png_read_end(png, endInfo);
    for (png_infop i : {info, endInfo}) {
        png_textp t = nullptr;
        int n = 0;
        png_get_text(png, i, &t, &n);
        for (int k = 0; k < n; ++k) out.texts.push_back({t[k].compression, t[k].key, t[k].text ? t[k].text : ""});
    }
    png_destroy_read_struct(&png, &info, &endInfo);
    std::fclose(f);
    return true;
}

inline uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

inline void PutBe32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

// Appends one chunk with its correct CRC.
inline void AppendChunk(std::vector<uint8_t>& v, const char* pszType, const std::vector<uint8_t>& data) {
    PutBe32(v, static_cast<uint32_t>(data.size()));
    size_t nStart = v.size();
    v.insert(v.end(), pszType, pszType + 4);
    v.insert(v.end(), data.begin(), data.end());
    PutBe32(v, Crc32(v.data() + nStart, v.size() - nStart));
}

// Signature and an IHDR of any size, nothing else: damaged or absurd headers.
inline std::vector<uint8_t> PngHeaderOnly(uint32_t w, uint32_t h, int nDepth, int nColorType) {
    static const uint8_t sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<uint8_t> v(sig, sig + 8);
    std::vector<uint8_t> ihdr;
    PutBe32(ihdr, w);
    PutBe32(ihdr, h);
    ihdr.push_back(static_cast<uint8_t>(nDepth));
    ihdr.push_back(static_cast<uint8_t>(nColorType));
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(0);
    AppendChunk(v, "IHDR", ihdr);
    return v;
}

// Offset of the data of the first chunk of the given type, or 0.
inline size_t FindChunkData(const std::vector<uint8_t>& v, const char* pszType) {
    size_t p = 8;
    while (p + 12 <= v.size()) {
        uint32_t n = (uint32_t(v[p]) << 24) | (uint32_t(v[p + 1]) << 16) | (uint32_t(v[p + 2]) << 8) | v[p + 3];
        if (std::memcmp(&v[p + 4], pszType, 4) == 0) return p + 8;
        p += 12 + n;
    }
    return 0;
}

inline void PutLe16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void PutLe32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 0; s < 32; s += 8) v.push_back(static_cast<uint8_t>(x >> s));
}

// An uncompressed BMP of the given depth whose pixels are all index (or byte) 0
// except that every stored byte is nFill; a grey colour table.
inline std::vector<uint8_t> MakeBmp(int32_t w, int32_t h, int nBits, uint8_t nFill = 0) {
    uint32_t nTable = nBits < 24 ? 4u << nBits : 0u;
    uint32_t nStride = ((nBits * w + 31) / 32) * 4;
    uint32_t nOff = 54 + nTable;
    std::vector<uint8_t> v;
    v.push_back('B');
    v.push_back('M');
    PutLe32(v, nOff + nStride * h);
    PutLe16(v, 0);
    PutLe16(v, 0);
    PutLe32(v, nOff);
    PutLe32(v, 40);
    PutLe32(v, static_cast<uint32_t>(w));
    PutLe32(v, static_cast<uint32_t>(h));
    PutLe16(v, 1);
    PutLe16(v, static_cast<uint16_t>(nBits));
    PutLe32(v, 0);
    PutLe32(v, 0);
    PutLe32(v, 0);
    PutLe32(v, 0);
    PutLe32(v, 0);
    PutLe32(v, 0);
    for (uint32_t i = 0; i < nTable / 4; ++i) {
        uint8_t g = static_cast<uint8_t>(i * 255 / ((nTable / 4) - 1));
        v.push_back(g);
        v.push_back(g);
        v.push_back(g);
        v.push_back(0);
    }
    v.insert(v.end(), static_cast<size_t>(nStride) * h, nFill);
    return v;
}

}  // namespace skivtest
