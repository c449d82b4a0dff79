// The picture made ready for a screen: the device-dependent bitmap the view
// paints from, and the logical palette selected before painting on palette
// displays. Win32 only (included by the view's glue, never by portable code);
// the palette's colours come from the portable CDibCore::CreateDisplayPalette.
#pragma once
#include <windows.h>

#include "core/Dib.h"

// Owner of one GDI object handle (or none): it deletes what it holds when it is
// given another, told to, or goes; a handle taken back with Detach is the
// caller's again.
template <class THandle>
class CGdiObject {
public:
    CGdiObject() = default;
    ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    THandle GetSafeHandle() const { return m_hObject; }
    explicit operator bool() const { return m_hObject != nullptr; }
    void Attach(THandle hObject) {
        if (hObject != m_hObject) DeleteObject();
        m_hObject = hObject;
    }
    THandle Detach() {
        THandle h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    void DeleteObject() {
        if (m_hObject) ::DeleteObject(m_hObject);
        m_hObject = nullptr;
    }

private:
    THandle m_hObject = nullptr;
};

// The display palette, and the wrapper the view selects its display bitmap
// into memory device contexts with.
using CPalette = CGdiObject<HPALETTE>;
using CBitmap = CGdiObject<HBITMAP>;

// Replaces whatever palette holds by the display palette of dib (its colour
// table up to 8 bits, a quantized one of at most 236 colours for 24 bits), under
// the wait cursor. An empty picture leaves palette untouched. When the platform
// refuses the palette, palette stays empty: the picture is then shown without one.
void CreateDisplayPalette(const CDibCore& dib, CPalette& palette);

// A device-dependent bitmap of dib's pixels for hdc (whose selected palette
// decides the colours on palette displays); nullptr when the picture has no
// pixels or the platform fails. The caller deletes it.
HBITMAP CreateDisplayBitmap(const CDibCore& dib, HDC hdc);
