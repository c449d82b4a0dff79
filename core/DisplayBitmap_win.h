// The picture made ready for a screen: the device-dependent bitmap the view
// paints from, and the logical palette selected before painting on palette
// displays. Win32 only (included by the view's glue, never by portable code);
// the palette's colours come from the portable CDibCore::CreateDisplayPalette.
#pragma once
#include <windows.h>

#include "core/Dib.h"

// Owner of one logical palette handle (or none).
class CPalette {
public:
    CPalette() = default;
    ~CPalette() { DeleteObject(); }
    CPalette(const CPalette&) = delete;
    CPalette& operator=(const CPalette&) = delete;

    HPALETTE GetSafeHandle() const { return m_hObject; }
    explicit operator bool() const { return m_hObject != nullptr; }
    void Attach(HPALETTE hPalette) {
        DeleteObject();
        m_hObject = hPalette;
    }
    HPALETTE Detach() {
        HPALETTE h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    void DeleteObject() {
        if (m_hObject) ::DeleteObject(m_hObject);
        m_hObject = nullptr;
    }

private:
    HPALETTE m_hObject = nullptr;
};

// Wrapper of a bitmap handle that someone else created; it deletes only what is
// still attached when it goes.
class CBitmap {
public:
    CBitmap() = default;
    ~CBitmap() { DeleteObject(); }
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    HBITMAP GetSafeHandle() const { return m_hObject; }
    void Attach(HBITMAP hBitmap) { m_hObject = hBitmap; }
    HBITMAP Detach() {
        HBITMAP h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    void DeleteObject() {
        if (m_hObject) ::DeleteObject(m_hObject);
        m_hObject = nullptr;
    }

private:
    HBITMAP m_hObject = nullptr;
};

// Replaces whatever palette holds by the display palette of dib (its colour
// table up to 8 bits, a quantized one of at most 236 colours for 24 bits), under
// the wait cursor. An empty picture leaves palette untouched. When the platform
// refuses the palette, palette stays empty: the picture is then shown without one.
void CreateDisplayPalette(const CDibCore& dib, CPalette& palette);

// A device-dependent bitmap of dib's pixels for hdc (whose selected palette
// decides the colours on palette displays); nullptr when the picture has no
// pixels or the platform fails. The caller deletes it.
HBITMAP CreateDisplayBitmap(const CDibCore& dib, HDC hdc);
