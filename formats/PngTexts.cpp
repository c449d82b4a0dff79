/*
 * Carries PNG text both ways: one function copies libpng's chunks into owned records, the other
 * lends the records' strings to a temporary png_text array that libpng copies from.
 */
#include "formats/PngTexts.h"

#include <cstdlib>
#include <new>

#include "core/Dib.h"

int32_t CopyPngTexts(png_structp png, png_infop info, std::unique_ptr<CDibText[]>& pTexts, int32_t& nCount) {
    png_textp pText = nullptr;
    int nText = 0;
    png_get_text(png, info, &pText, &nText);
    if (nText > 0) {
        pTexts.reset(new (std::nothrow) CDibText[nText]);
        if (pTexts == nullptr) return kDibNoMemory;
        // Set only once the array exists, so a failed allocation never yields a new count.
        nCount = nText;
        for (int i = 0; i < nText; ++i) pTexts[i].CopyFrom(pText[i]);
    }
    return kDibOk;
}

int32_t SetPngTexts(png_structp png, png_infop info, const CDibText* pTexts, int32_t nCount, png_textp& pPngTexts) {
    if (nCount <= 0) return kDibOk;
    // Zeroed, so the length field not chosen below and the language pointers stay 0.
    pPngTexts = static_cast<png_textp>(std::calloc(nCount, sizeof(png_text)));
    if (pPngTexts == nullptr) return kDibNoMemory;
    static char szEmpty[] = "";
    for (int32_t i = 0; i < nCount; ++i) {
        const CDibText& rec = pTexts[i];
        png_text& t = pPngTexts[i];
        t.compression = rec.m_nCompression;
        t.key = rec.m_pszKey.get();  // libpng skips a record without keyword
        t.text = rec.m_pszText ? rec.m_pszText.get() : szEmpty;
        // Positive values are the iTXt kinds: 1 fills itxt_length, while 0 (zTXt) and -1 (tEXt)
        // fill text_length.
        if (rec.m_nCompression > 0) {
            t.itxt_length = rec.m_nTextLength;
        } else {
            t.text_length = rec.m_nTextLength;
        }
    }
    png_set_text(png, info, pPngTexts, nCount);
    return kDibOk;
}
