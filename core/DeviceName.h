// Names that Windows takes for a device whatever folder they are in: "aux.png"
// opens the auxiliary port, "com1.png" a serial port (where a read can wait for
// ever), "nul.bmp" the null device. The rule is portable so that it is tested
// natively; the Windows build refuses such names before it opens anything.
#pragma once

// The last part of an ANSI path (after its last "\", "/" or ":", double-byte
// aware), cut at its first "." and stripped of trailing spaces, is CON, PRN, AUX,
// NUL, COM0 to COM9, LPT0 to LPT9, CONIN$ or CONOUT$ in any letter case; or the
// path begins with "\\.\", the device namespace.
bool IsDeviceName(const char* pszPath);
