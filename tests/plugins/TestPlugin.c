/* A small Susie import plug-in for the tests: it really decodes binary PGM and
 * PPM files (P5/P6, maxval 255) into 8-bit grey or 24-bit pictures, with blocks
 * allocated as the interface prescribes. SPI_VARIANT builds the same source into
 * the ill-behaved or differently described plug-ins the host must cope with. */
#include <windows.h>

#include <assert.h> /* static_assert, which the program's resource header uses */
#include <stdio.h>
#include <string.h>

#include "res/resource.h"

#define V_PNM 0        /* the plain decoder */
#define V_LONGVER 1    /* API version "00IN" followed by more characters */
#define V_ARCHIVE 2    /* an archive plug-in, "00AM" */
#define V_NOGET 3      /* lacks the GetPicture export */
#define V_PNG 4        /* first pattern "*.PNG" */
#define V_TYPES40 5    /* reports 40 file types */
#define V_FAIL2 6      /* recognises the file but its decoding answers 2 */
#define V_BPP32 7      /* delivers a picture of 32 bits per pixel */
#define V_SHORT 8      /* a pixel block smaller than its header says */
#define V_PCX 9        /* described "PCX file" */
#define V_JPEG 10      /* two types: "JPEG file", "JFIF file" */
#define V_GIF 11       /* described "GIF file" */
#define V_NOTYPES 12   /* no file types at all */
#define V_WATCH 13     /* the plain decoder noting what the batch log window shows (SKIV_SPI_WATCH) */
#define V_HOLD 14      /* the plain decoder holding the second picture until it is let go (SKIV_SPI_HOLD) */
#define V_DEP 15       /* the plain decoder, importing skivdep.dll (PluginDep.c), a DLL of its own */
#define V_CLAIMJPEG 16 /* a user's JPEG plug-in: recognises JPEG files, its decoding answers 2 */

#ifndef SPI_VARIANT
#define SPI_VARIANT V_PNM
#endif

#define SPI_EXPORT __declspec(dllexport)

#if SPI_VARIANT == V_DEP
__declspec(dllimport) int SkivDepKind(void);
#endif

#pragma pack(push, 1)
typedef struct {
    long left, top;
    long width, height;
    WORD x_density, y_density;
    short colorDepth;
    HLOCAL hInfo;
} PictureInfo;
#pragma pack(pop)

/* A non-zero answer to the first call makes GetPicture give up with 1; the answer to the last call
   is ignored. */
typedef int(__stdcall* ProgressProc)(int nNum, int nDenom, long lData);

/* Returns the length after truncation, not that of the source text: "00IN" into a buffer of 4
   becomes "00I" and gives 3. With no room at all buf is left untouched. */
static int CopyText(char* buf, int buflen, const char* text) {
    if (buflen <= 0) return 0;
    lstrcpynA(buf, text, buflen);
    return lstrlenA(buf);
}

SPI_EXPORT int __stdcall GetPluginInfo(int infono, LPSTR buf, int buflen) {
    const char* pattern = "*.PGM;*.PPM";
    const char* description = "PNM file";
    int types = 1;
    if (infono == 0) {
#if SPI_VARIANT == V_LONGVER
        return CopyText(buf, buflen, "00INtest");
#elif SPI_VARIANT == V_ARCHIVE
        return CopyText(buf, buflen, "00AM");
#else
        return CopyText(buf, buflen, "00IN");
#endif
    }
#if SPI_VARIANT == V_DEP
    /* Whichever skivdep.dll the loader found: the plug-in works with either. */
    if (infono == 1)
        return CopyText(buf, buflen, SkivDepKind() == 1 ? "skiv test plug-in" : "skiv test plug-in (planted)");
#endif
    if (infono == 1) return CopyText(buf, buflen, "skiv test plug-in");
#if SPI_VARIANT == V_TYPES40
    if (infono >= 2 && infono < 2 + 2 * 40) {
        char text[32];
        int k = (infono - 2) / 2;
        if (infono % 2 == 0)
            wsprintfA(text, "*.T%02d", k);
        else
            wsprintfA(text, "Type %02d", k);
        return CopyText(buf, buflen, text);
    }
    return 0;
#endif
#if SPI_VARIANT == V_NOTYPES
    types = 0;
#elif SPI_VARIANT == V_PNG
    pattern = "*.PNG";
    description = "PNG file";
#elif SPI_VARIANT == V_PCX
    description = "PCX file";
#elif SPI_VARIANT == V_GIF
    description = "GIF file";
#elif SPI_VARIANT == V_CLAIMJPEG
    pattern = "*.jpg";
    description = "JPEG file (user)";
#elif SPI_VARIANT == V_JPEG
    types = 2;
    if (infono == 2) return CopyText(buf, buflen, "*.JPG;*.JPEG");
    if (infono == 3) return CopyText(buf, buflen, "JPEG file");
    if (infono == 4) return CopyText(buf, buflen, "*.JFIF");
    if (infono == 5) return CopyText(buf, buflen, "JFIF file");
#endif
    if (infono == 2 && types > 0) return CopyText(buf, buflen, pattern);
    if (infono == 3 && types > 0) return CopyText(buf, buflen, description);
    return 0;
}

static int IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

SPI_EXPORT int __stdcall IsSupported(LPCSTR filename, DWORD dw) {
    const char* head = (const char*)(UINT_PTR)dw;
    (void)filename;
    if ((dw & 0xFFFF0000u) == 0) return 0; /* a file handle: not offered by this host */
#if SPI_VARIANT == V_CLAIMJPEG
    return (unsigned char)head[0] == 0xFF && (unsigned char)head[1] == 0xD8;
#endif
    return head[0] == 'P' && (head[1] == '5' || head[1] == '6') && IsSpace(head[2]);
}

/* The parsed file: header values, the first comment, and the pixel data. */
typedef struct {
    /* Owned by this struct and released by FreePnm. It has no terminating zero, so every read has
       to be bounded by size. */
    char* data;
    DWORD size;
    int channels;
    long width, height;
    /* Points into data, so it is valid only until FreePnm. */
    const char* pixels;
    char comment[256];
} Pnm;

/* Clearing data makes a second call harmless. The pixels pointer is not cleared, so everything
   needed from it must be copied first. */
static void FreePnm(Pnm* p) {
    if (p->data) HeapFree(GetProcessHeap(), 0, p->data);
    p->data = NULL;
}

/* Reads the number at *pos, skipping blanks and comments (the first is kept). */
static int ReadNumber(Pnm* p, DWORD* pos, long* value) {
    long v = 0;
    int digits = 0;
    /* Blanks and comments may alternate. A comment leaves *pos on its line feed, which the next
       round skips as a blank. */
    for (;;) {
        while (*pos < p->size && IsSpace(p->data[*pos])) (*pos)++;
        if (*pos < p->size && p->data[*pos] == '#') {
            DWORD start = *pos + 1, n = 0;
            while (start < p->size && p->data[start] == ' ') start++;
            while (*pos < p->size && p->data[*pos] != '\n') (*pos)++;
            /* A comment made only of spaces leaves this empty, so a later one with text is still
               taken. */
            if (p->comment[0] == 0) {
                n = *pos > start ? *pos - start : 0;
                if (n > 0 && p->data[start + n - 1] == '\r') n--;
                /* Longer comments are cut to 255 characters to leave room for the terminator. */
                if (n >= sizeof(p->comment)) n = sizeof(p->comment) - 1;
                memcpy(p->comment, p->data + start, n);
                p->comment[n] = 0;
            }
            continue;
        }
        break;
    }
    while (*pos < p->size && p->data[*pos] >= '0' && p->data[*pos] <= '9') {
        /* Checked before multiplying, so v cannot overflow: 100000 may still take one digit and
           reach at most 1000009, and any digit after that fails. */
        if (v > 100000) return 0;
        v = v * 10 + (p->data[*pos] - '0');
        (*pos)++;
        digits++;
    }
    *value = v;
    return digits > 0;
}

/* 0 or the interface's error number. */
static int ReadPnm(LPCSTR filename, long offset, Pnm* p) {
    HANDLE h;
    /* pos starts behind the two characters "P5" or "P6". */
    DWORD size, got = 0, pos = 2;
    long maxval;
    /* Zeroing first makes FreePnm valid on every error path and marks the comment as not yet
       found. */
    memset(p, 0, sizeof(*p));
    h = CreateFileA(filename, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) return 6;
    size = GetFileSize(h, NULL);
    /* At least one byte must remain after the offset. A negative offset becomes a huge unsigned
       number and is refused here too. The 64 MiB limit applies to the whole file, before the
       offset is taken off. */
    if (size == INVALID_FILE_SIZE || size <= (DWORD)offset || size > 64 * 1024 * 1024) {
        CloseHandle(h);
        return 6;
    }
    size -= (DWORD)offset;
    p->data = (char*)HeapAlloc(GetProcessHeap(), 0, size);
    if (!p->data) {
        CloseHandle(h);
        return 4;
    }
    SetFilePointer(h, offset, NULL, FILE_BEGIN);
    if (!ReadFile(h, p->data, size, &got, NULL) || got != size) {
        CloseHandle(h);
        FreePnm(p);
        return 6;
    }
    CloseHandle(h);
    p->size = size;
    /* From here on 2 means a file of another kind, 3 a PGM or PPM whose header or amount of data
       is unusable. */
    if (size < 3 || p->data[0] != 'P' || (p->data[1] != '5' && p->data[1] != '6')) {
        FreePnm(p);
        return 2;
    }
    p->channels = p->data[1] == '5' ? 1 : 3;
    if (!ReadNumber(p, &pos, &p->width) || !ReadNumber(p, &pos, &p->height) || !ReadNumber(p, &pos, &maxval) ||
        maxval != 255 || p->width <= 0 || p->height <= 0 || p->width > 16384 || p->height > 16384 || pos >= size ||
        !IsSpace(p->data[pos])) {
        FreePnm(p);
        return 3;
    }
    /* Exactly one blank ends the header. Skipping more would eat pixels whose values happen to
       equal a blank. */
    pos++;
    /* Checks that all rows are present; surplus bytes are accepted. For 10 by 4 pixels in three
       channels 120 bytes are needed: 119 / 3 / 10 gives 3, less than 4, and is refused. */
    if ((DWORD)(size - pos) / (DWORD)p->channels / (DWORD)p->width < (DWORD)p->height) {
        FreePnm(p);
        return 3;
    }
    p->pixels = p->data + pos;
    return 0;
}

SPI_EXPORT int __stdcall GetPictureInfo(LPCSTR buf, long len, unsigned int flag, PictureInfo* lpInfo) {
    Pnm p;
    int r;
    /* Only a file name in buf is served, with len as the offset of the picture in that file; a
       memory source in the low three bits gets -1. */
    if ((flag & 7) != 0) return -1;
    r = ReadPnm(buf, len, &p);
    if (r) return r;
    lpInfo->left = 0;
    lpInfo->top = 0;
    lpInfo->width = p.width;
    lpInfo->height = p.height;
    lpInfo->x_density = 0;
    lpInfo->y_density = 0;
    lpInfo->colorDepth = (short)(p.channels * 8);
    lpInfo->hInfo = NULL;
    if (p.comment[0]) {
        HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)lstrlenA(p.comment) + 1);
        /* A failed allocation only loses the comment; the call still succeeds with hInfo NULL. */
        if (hText) {
            char* text = (char*)GlobalLock(hText);
            lstrcpyA(text, p.comment);
            GlobalUnlock(hText);
            lpInfo->hInfo = (HLOCAL)hText;
        }
    }
    FreePnm(&p);
    return 0;
}

#if SPI_VARIANT != V_NOGET
#if SPI_VARIANT == V_WATCH
/* The batch log window is the dialog of this thread that holds the log's edit control. */
static BOOL CALLBACK FindLogWindow(HWND hWnd, LPARAM lParam) {
    HWND hEdit = GetDlgItem(hWnd, IDC_BATCH_LOG);
    char szClass[16] = "";
    if (hEdit) GetClassNameA(hEdit, szClass, sizeof szClass);
    /* Another window may use the same control number, so the class must match too. */
    if (hEdit && lstrcmpiA(szClass, "Edit") == 0) {
        *(HWND*)lParam = hWnd;
        return FALSE;
    }
    return TRUE;
}

/* Appends the caption, a line break, the log's text and a line "----". */
static void WatchLogWindow(void) {
    char szPath[MAX_PATH], szCaption[256];
    static char szLog[65536];
    HWND hLog = NULL;
    HANDLE h;
    DWORD n;
    if (!GetEnvironmentVariableA("SKIV_SPI_WATCH", szPath, sizeof szPath)) return;
    EnumThreadWindows(GetCurrentThreadId(), FindLogWindow, (LPARAM)&hLog);
    szCaption[0] = szLog[0] = '\0';
    if (hLog) {
        GetWindowTextA(hLog, szCaption, sizeof szCaption);
        GetWindowTextA(GetDlgItem(hLog, IDC_BATCH_LOG), szLog, sizeof szLog);
    }
    h = CreateFileA(szPath, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) return;
    WriteFile(h, szCaption, (DWORD)lstrlenA(szCaption), &n, NULL);
    WriteFile(h, "\n", 1, &n, NULL);
    WriteFile(h, szLog, (DWORD)lstrlenA(szLog), &n, NULL);
    WriteFile(h, "\n----\n", 6, &n, NULL);
    CloseHandle(h);
}
#endif

#if SPI_VARIANT == V_HOLD
/* The second picture asked for waits until the event "NAME-go" is set, once this
 * plug-in has set "NAME-held", NAME being SKIV_SPI_HOLD: the caller that made
 * both knows the picture's load is under way and cannot end meanwhile. A minute
 * at most, so that a caller gone does not leave the host hanging. */
static LONG g_nPictures = 0;

static void HoldIfAsked(void) {
    char szName[200], szEvent[220];
    HANDLE hHeld, hGo;
    if (InterlockedIncrement(&g_nPictures) != 2) return;
    if (!GetEnvironmentVariableA("SKIV_SPI_HOLD", szName, sizeof szName)) return;
    wsprintfA(szEvent, "%s-held", szName);
    hHeld = OpenEventA(EVENT_MODIFY_STATE, FALSE, szEvent);
    wsprintfA(szEvent, "%s-go", szName);
    hGo = OpenEventA(SYNCHRONIZE, FALSE, szEvent);
    if (hHeld && hGo) {
        SetEvent(hHeld);
        WaitForSingleObject(hGo, 60000);
    }
    if (hHeld) CloseHandle(hHeld);
    if (hGo) CloseHandle(hGo);
}
#endif

SPI_EXPORT int __stdcall GetPicture(LPCSTR buf, long len, unsigned int flag, HANDLE* pHBInfo, HANDLE* pHBm,
                                    ProgressProc lpPrgressCallback, long lData) {
    Pnm p;
    int r, bits, stride, colors, x, y;
    BITMAPINFOHEADER* bih;
    unsigned char* dst;
    DWORD nInfo, nBits;
    if ((flag & 7) != 0) return -1;
#if SPI_VARIANT == V_FAIL2 || SPI_VARIANT == V_CLAIMJPEG
    (void)buf;
    (void)len;
    (void)pHBInfo;
    (void)pHBm;
    (void)lpPrgressCallback;
    (void)lData;
    return 2;
#else
#if SPI_VARIANT == V_WATCH
    WatchLogWindow();
#elif SPI_VARIANT == V_HOLD
    HoldIfAsked();
#endif
    r = ReadPnm(buf, len, &p);
    if (r) return r;
    if (lpPrgressCallback && lpPrgressCallback(0, (int)p.height, lData)) {
        FreePnm(&p);
        return 1;
    }
    bits = p.channels == 1 ? 8 : 24;
#if SPI_VARIANT == V_BPP32
    bits = 32;
#endif
    colors = bits == 8 ? 256 : 0;
    stride = ((bits * p.width + 31) / 32) * 4;
    nInfo = sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD);
    nBits = (DWORD)stride * (DWORD)p.height;
#if SPI_VARIANT == V_SHORT
    nBits /= 2;
#endif
    *pHBInfo = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, nInfo);
    *pHBm = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, nBits);
    if (!*pHBInfo || !*pHBm) {
        if (*pHBInfo) LocalFree(*pHBInfo);
        if (*pHBm) LocalFree(*pHBm);
        *pHBInfo = *pHBm = NULL;
        FreePnm(&p);
        return 4;
    }
    bih = (BITMAPINFOHEADER*)LocalLock(*pHBInfo);
    bih->biSize = sizeof(BITMAPINFOHEADER);
    bih->biWidth = p.width;
    bih->biHeight = p.height;
    bih->biPlanes = 1;
    bih->biBitCount = (WORD)bits;
    bih->biCompression = BI_RGB;
    bih->biSizeImage = (DWORD)stride * (DWORD)p.height;
    if (colors) {
        RGBQUAD* table = (RGBQUAD*)(bih + 1);
        for (x = 0; x < colors; x++) {
            table[x].rgbBlue = table[x].rgbGreen = table[x].rgbRed = (BYTE)x;
            table[x].rgbReserved = 0;
        }
    }
    LocalUnlock(*pHBInfo);
    dst = (unsigned char*)LocalLock(*pHBm);
    for (y = 0; y < p.height; y++) {
        const unsigned char* src = (const unsigned char*)p.pixels + (size_t)y * p.width * p.channels;
        unsigned char* row = dst + (size_t)(p.height - 1 - y) * stride;
        if ((DWORD)(p.height - 1 - y) * (DWORD)stride + (DWORD)stride > nBits) continue;
        for (x = 0; x < p.width; x++) {
            if (bits == 8) {
                row[x] = src[x];
            } else {
                int n = bits / 8;
                row[x * n + 0] = src[x * 3 + 2];
                row[x * n + 1] = src[x * 3 + 1];
                row[x * n + 2] = src[x * 3 + 0];
                if (n == 4) row[x * n + 3] = 0;
            }
        }
    }
    LocalUnlock(*pHBm);
    FreePnm(&p);
    if (lpPrgressCallback) lpPrgressCallback((int)p.height, (int)p.height, lData);
    return 0;
#endif
}
#endif

/* Previews are not offered: -1 is returned and the handles are not touched. */
SPI_EXPORT int __stdcall GetPreview(LPCSTR buf, long len, unsigned int flag, HANDLE* pHBInfo, HANDLE* pHBm,
                                    ProgressProc lpPrgressCallback, long lData) {
    (void)buf;
    (void)len;
    (void)flag;
    (void)pHBInfo;
    (void)pHBm;
    (void)lpPrgressCallback;
    (void)lData;
    return -1;
}
