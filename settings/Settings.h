// The remembered choices of the program: one member per value of the profile
// section "Settings", the table that names each value with its kind and default
// (and the range an integer is held to, where it has one) in the order it is
// read, the order it is written, and loading and saving through a small store
// interface (the registry on Windows, a map in tests). Portable.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "res/resource.h"  // STORED_SELECTION_SLOTS

constexpr const char* kSettingsRegistryKey = "ronvek";
constexpr const char* kSettingsSection = "Settings";
constexpr int kSettingsFolderBufferSize = 261;  // 260 bytes of path and the zero
extern const char* const kPutSizeDefault;       // "640 x 480 : (0, 0) - (639, 479);0,0,640,480"

// The members the application holds for the whole run. Constructed zero or empty;
// loading gives every member its stored value or its default.
class CSettings {
public:
    CSettings();

    char m_szCurrentDirectory[kSettingsFolderBufferSize];
    char m_szSaveDirectory[kSettingsFolderBufferSize];
    int m_bEnclosureSuccession = 0;
    int m_nBkColor = 0;
    int m_nTargetMode = 0;
    std::string m_strTargetFileDirectory;
    int m_nLoadFilterIndex = 0;
    int m_nSaveFilterIndex = 0;
    std::string m_strBatchSaveDirectory;
    std::string m_strSaveFilenamePlus;
    int m_bBatchOption = 0;
    int m_bColorEqual = 0;
    int m_bSizeEqual = 0;
    int m_bImageEqual = 0;
    int m_nRadioButtonImageEqual = 0;
    int m_nImageEqualTolerance = 0;  // of the pixel comparison (its range: core/Margins.h)
    int m_nColorPoint = 0;
    int m_nColorPointTolerance = 0;  // of the margin colour
    int m_bInsideImageFrame = 0;
    int m_bTopMost = 0;
    int m_bThickFrame = 0;
    int m_bStatusBar = 0;
    int m_bToolBar = 0;
    int m_nPutSizeCount = 0;
    std::string m_strPutSize[STORED_SELECTION_SLOTS];
};

enum class SettingKind { Integer, String, Folder };

// One fixed value of the section. Exactly one of the member pointers is set,
// matching the kind. The stored-selection slots are not rows of the table: their
// names are made from the slot number (PutSizeValueName).
struct SettingEntry {
    const char* pszName;
    SettingKind kind;
    int nDefault;            // integers
    int nMin, nMax;          // integers: a stored value outside is held to the nearer end
    const char* pszDefault;  // strings and folders
    int CSettings::*pnMember;
    std::string CSettings::*pstrMember;
    char (CSettings::*pszFolder)[kSettingsFolderBufferSize];
};

// The fixed values in the order they are read; PutSizeCount is the last row.
extern const SettingEntry kSettingTable[];
extern const size_t kSettingCount;
// The names in the order they are written (ToolBar before StatusBar, unlike the
// reading order); the slots follow PutSizeCount.
extern const char* const kSettingWriteOrder[];

const SettingEntry* FindSetting(const char* pszName);

// "PutSize%02d": PutSize00 to PutSize15.
std::string PutSizeValueName(int nSlot);

// A per-user store of named integer and string values in sections.
class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;
    virtual int GetInt(const char* pszSection, const char* pszName, int nDefault) = 0;
    virtual std::string GetString(const char* pszSection, const char* pszName, const char* pszDefault) = 0;
    virtual void WriteInt(const char* pszSection, const char* pszName, int nValue) = 0;
    virtual void WriteString(const char* pszSection, const char* pszName, const char* pszValue) = 0;
};

// Reads every value in the table's order, then the count and the slots below it.
// An integer outside its row's range is held to it, and a stored count outside
// 0..16 to that range (the slots that exist); a
// folder that does not fit its 261-byte buffer reads as empty, since a cut path
// would name some other folder. Making the working folder current is the
// caller's business (LoadSettings leaves the process alone).
void LoadSettings(CSettings& s, ISettingsStore& store);

// Writes every value in kSettingWriteOrder, then the slots below the count. Slots
// at or above the count are left as they are in the store.
void SaveSettings(const CSettings& s, ISettingsStore& store);

// A store in memory: for tests, and for anything that wants to see what was
// written and in which order.
class CMemorySettingsStore : public ISettingsStore {
public:
    struct Value {
        bool bString = false;
        int nValue = 0;
        std::string strValue;
    };
    int GetInt(const char* pszSection, const char* pszName, int nDefault) override;
    std::string GetString(const char* pszSection, const char* pszName, const char* pszDefault) override;
    void WriteInt(const char* pszSection, const char* pszName, int nValue) override;
    void WriteString(const char* pszSection, const char* pszName, const char* pszValue) override;

    // Key "section\name".
    std::map<std::string, Value> m_values;
    std::vector<std::string> m_writes;  // names in the order written
    std::vector<std::string> m_reads;   // names in the order read
};
