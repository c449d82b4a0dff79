/*
 * Moves the program's remembered choices between a CSettings and a store, driven by a table that
 * ties each value's name to a member, a kind, a default and a range. Loading walks the table row
 * by row; saving walks a separate list of names and looks up the row of each. The numbered PutSize
 * slots stand outside the table and depend on the count, so both directions handle them after the
 * table's values. The store kept in memory logs the names it is asked for, which makes both orders
 * visible.
 */
#include "settings/Settings.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "core/Margins.h"

// The label before the semicolon ends at (639, 479), one less than the 640 and 480 after it, so
// the two parts have to be changed together.
const char* const kPutSizeDefault = "640 x 480 : (0, 0) - (639, 479);0,0,640,480";

// The two folder buffers have no initializer in the class; a zero in the first byte makes each an
// empty string, while the bytes after it stay unset.
CSettings::CSettings() {
    m_szCurrentDirectory[0] = '\0';
    m_szSaveDirectory[0] = '\0';
}

namespace {

// The full int range makes the clamp in LoadOne pass every stored value through unchanged.
SettingEntry Int(const char* pszName, int nDefault, int CSettings::*p) {
    return SettingEntry{pszName, SettingKind::Integer, nDefault, INT_MIN, INT_MAX, nullptr, p, nullptr, nullptr};
}
SettingEntry IntIn(const char* pszName, int nDefault, int nMin, int nMax, int CSettings::*p) {
    return SettingEntry{pszName, SettingKind::Integer, nDefault, nMin, nMax, nullptr, p, nullptr, nullptr};
}
SettingEntry Str(const char* pszName, std::string CSettings::*p) {
    return SettingEntry{pszName, SettingKind::String, 0, 0, 0, "", nullptr, p, nullptr};
}
SettingEntry Folder(const char* pszName, char (CSettings::*p)[kSettingsFolderBufferSize]) {
    return SettingEntry{pszName, SettingKind::Folder, 0, 0, 0, "", nullptr, nullptr, p};
}

}  // namespace

// A value's default when the store lacks it comes from here and not from the class: ThickFrame is
// 0 in a new CSettings and 1 after loading from an empty store.
const SettingEntry kSettingTable[] = {
    Folder("CurrentDirectory", &CSettings::m_szCurrentDirectory),
    Folder("SaveDirectory", &CSettings::m_szSaveDirectory),
    Int("EnclosureSuccession", 0, &CSettings::m_bEnclosureSuccession),
    Int("BkColor", 0, &CSettings::m_nBkColor),
    Int("TargetMode", 0, &CSettings::m_nTargetMode),
    Str("TargetFileDirectory", &CSettings::m_strTargetFileDirectory),
    Int("LoadFilterIndex", 1, &CSettings::m_nLoadFilterIndex),
    Int("SaveFilterIndex", 1, &CSettings::m_nSaveFilterIndex),
    Str("BatchSaveDirectory", &CSettings::m_strBatchSaveDirectory),
    Str("SaveFilenamePlus", &CSettings::m_strSaveFilenamePlus),
    Int("BatchOption", 1, &CSettings::m_bBatchOption),
    Int("ColorEqual", 1, &CSettings::m_bColorEqual),
    Int("SizeEqual", 1, &CSettings::m_bSizeEqual),
    Int("ImageEqual", 0, &CSettings::m_bImageEqual),
    Int("RadioButtonImageEqual", 0, &CSettings::m_nRadioButtonImageEqual),
    IntIn("ImageEqualTolerance", 0, kMinColorTolerance, kMaxColorTolerance, &CSettings::m_nImageEqualTolerance),
    Int("ColorPoint", 0, &CSettings::m_nColorPoint),
    IntIn("ColorPointTolerance", 0, kMinColorTolerance, kMaxColorTolerance, &CSettings::m_nColorPointTolerance),
    Int("InsideImageFrame", 0, &CSettings::m_bInsideImageFrame),
    Int("TopMost", 0, &CSettings::m_bTopMost),
    Int("ThickFrame", 1, &CSettings::m_bThickFrame),
    Int("StatusBar", 1, &CSettings::m_bStatusBar),
    Int("ToolBar", 1, &CSettings::m_bToolBar),
    IntIn("PutSizeCount", 0, 0, STORED_SELECTION_SLOTS, &CSettings::m_nPutSizeCount),
};
const size_t kSettingCount = sizeof(kSettingTable) / sizeof(kSettingTable[0]);

// Each name must be spelled as in kSettingTable, because SaveSettings dereferences what
// FindSetting returns for it.
const char* const kSettingWriteOrder[] = {
    "CurrentDirectory",
    "SaveDirectory",
    "EnclosureSuccession",
    "BkColor",
    "TargetMode",
    "TargetFileDirectory",
    "LoadFilterIndex",
    "SaveFilterIndex",
    "BatchSaveDirectory",
    "SaveFilenamePlus",
    "BatchOption",
    "ColorEqual",
    "SizeEqual",
    "ImageEqual",
    "RadioButtonImageEqual",
    "ImageEqualTolerance",
    "ColorPoint",
    "ColorPointTolerance",
    "InsideImageFrame",
    "TopMost",
    "ThickFrame",
    "ToolBar",
    "StatusBar",
    "PutSizeCount",
};
// Compares the lengths only: a row added to the table without a name in the list stops the build.
static_assert(sizeof(kSettingWriteOrder) / sizeof(kSettingWriteOrder[0]) ==
                  sizeof(kSettingTable) / sizeof(kSettingTable[0]),
              "every value is written once");

// Linear search by exact, case-sensitive name; a name without a row gives nullptr.
const SettingEntry* FindSetting(const char* pszName) {
    for (size_t i = 0; i < kSettingCount; ++i)
        if (std::strcmp(kSettingTable[i].pszName, pszName) == 0) return &kSettingTable[i];
    return nullptr;
}

// Slot 7 gives "PutSize07"; two digits are enough for the slots 0 to 15.
std::string PutSizeValueName(int nSlot) {
    char sz[16];
    std::snprintf(sz, sizeof(sz), "PutSize%02d", nSlot);
    return sz;
}

namespace {

void LoadOne(CSettings& s, ISettingsStore& store, const SettingEntry& e) {
    switch (e.kind) {
    case SettingKind::Integer: {
        const int n = store.GetInt(kSettingsSection, e.pszName, e.nDefault);
        // With the range 0 to 255 of a tolerance, a stored 300 becomes 255 and a stored -5 becomes
        // 0. The default passes through the same clamp.
        s.*e.pnMember = n < e.nMin ? e.nMin : (n > e.nMax ? e.nMax : n);
        break;
    }
    case SettingKind::String: s.*e.pstrMember = store.GetString(kSettingsSection, e.pszName, e.pszDefault); break;
    case SettingKind::Folder: {
        std::string str = store.GetString(kSettingsSection, e.pszName, e.pszDefault);
        char* psz = s.*e.pszFolder;
        // A path that does not fit (or has a zero inside) is no usable folder.
        if (str.size() >= static_cast<size_t>(kSettingsFolderBufferSize) || str.find('\0') != std::string::npos)
            str.clear();
        // The length is at most 260 here, so with the closing zero the copy fills at most the 261
        // bytes of the buffer. A cleared string copies just the zero, which replaces any earlier
        // folder.
        std::memcpy(psz, str.c_str(), str.size() + 1);
        break;
    }
    }
}

void SaveOne(const CSettings& s, ISettingsStore& store, const SettingEntry& e) {
    switch (e.kind) {
    case SettingKind::Integer: store.WriteInt(kSettingsSection, e.pszName, s.*e.pnMember); break;
    case SettingKind::String: store.WriteString(kSettingsSection, e.pszName, (s.*e.pstrMember).c_str()); break;
    case SettingKind::Folder: store.WriteString(kSettingsSection, e.pszName, s.*e.pszFolder); break;
    }
}

// A count of -1 gives 0 and one of 20 gives 16.
int ClampCount(int n) { return n < 0 ? 0 : n > STORED_SELECTION_SLOTS ? STORED_SELECTION_SLOTS : n; }

}  // namespace

void LoadSettings(CSettings& s, ISettingsStore& store) {
    // The count is held to the slots that exist by its range in the table.
    for (size_t i = 0; i < kSettingCount; ++i) LoadOne(s, store, kSettingTable[i]);
    // Needs the count that the table loop has just stored. A slot below it that is missing from
    // the store gets kPutSizeDefault; members at or above it keep what they held.
    for (int i = 0; i < s.m_nPutSizeCount; ++i)
        s.m_strPutSize[i] = store.GetString(kSettingsSection, PutSizeValueName(i).c_str(), kPutSizeDefault);
}

void SaveSettings(const CSettings& s, ISettingsStore& store) {
    for (const char* pszName : kSettingWriteOrder) SaveOne(s, store, *FindSetting(pszName));
    // The members may have been changed by anyone while the program ran: never
    // address a slot that does not exist.
    int n = ClampCount(s.m_nPutSizeCount);
    for (int i = 0; i < n; ++i)
        store.WriteString(kSettingsSection, PutSizeValueName(i).c_str(), s.m_strPutSize[i].c_str());
}

// ---- CMemorySettingsStore ---------------------------------------------------

namespace {
// BkColor in the section Settings has the key "Settings\BkColor".
std::string Key(const char* pszSection, const char* pszName) { return std::string(pszSection) + "\\" + pszName; }
}  // namespace

// A value stored as a string counts as missing and gives the default, without any conversion. The
// name is logged even when nothing is found.
int CMemorySettingsStore::GetInt(const char* pszSection, const char* pszName, int nDefault) {
    m_reads.push_back(pszName);
    auto it = m_values.find(Key(pszSection, pszName));
    if (it == m_values.end() || it->second.bString) return nDefault;
    return it->second.nValue;
}

std::string CMemorySettingsStore::GetString(const char* pszSection, const char* pszName, const char* pszDefault) {
    m_reads.push_back(pszName);
    auto it = m_values.find(Key(pszSection, pszName));
    if (it == m_values.end() || !it->second.bString) return pszDefault;
    return it->second.strValue;
}

// Creates the entry or overwrites it, whatever its kind was; the string part is emptied so that
// nothing of an earlier string remains.
void CMemorySettingsStore::WriteInt(const char* pszSection, const char* pszName, int nValue) {
    m_writes.push_back(pszName);
    Value& v = m_values[Key(pszSection, pszName)];
    v.bString = false;
    v.nValue = nValue;
    v.strValue.clear();
}

void CMemorySettingsStore::WriteString(const char* pszSection, const char* pszName, const char* pszValue) {
    m_writes.push_back(pszName);
    Value& v = m_values[Key(pszSection, pszName)];
    v.bString = true;
    v.nValue = 0;
    v.strValue = pszValue;
}
