// Stepping to the next or previous picture of the working folder in name order:
// which names of a folder listing count as pictures under the chosen Open-dialog
// entry, their order, and which name a step goes to. The listing itself is the
// platform's (FolderListing_win.cpp, FolderListing_posix.cpp); all else is here.
#pragma once
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/CodePageNames.h"
#include "core/Mbcs.h"

// One entry of a folder listing, in the order the platform returns them.
struct CFolderEntry {
    std::string strName;    // without folder
    bool bFolder = false;   // a folder, or a link to one
    bool bSpecial = false;  // neither a folder nor a regular file: a FIFO, a socket, a device (on Windows also a
                            // device name such as aux.png), a link to nothing
    // Windows: the name does not convert to the program's code page and back
    // unchanged (é.png under code page 932; strName then has "?" for each
    // character the code page lacks, so it names no file), or it ends in "." or
    // " ": no path of the program reaches this file.
    ENameProblem nNameProblem = ENameProblem::kNone;
};

// What a step or a batch run makes of an entry.
enum class FolderEntryUse {
    kSkip,      // a folder, a special file, or one of the program's own temporaries (CSafeFileWriter::IsTemporaryName)
    kOpen,      // a regular file the program can open by strName
    kNameLost,  // a regular file whose name no path reaches (CFolderEntry::nNameProblem)
};
FolderEntryUse UseOfFolderEntry(const CFolderEntry& entry);

// Hands every entry of the folder ("*.*") to visit, in the platform's order,
// without keeping them. False when the listing cannot be started (no such
// folder, not a folder, not readable); a folder without entries is listed.
bool VisitFolder(const std::string& strFolder, const std::function<void(const CFolderEntry& entry)>& visit);

// Lists the folder (every entry, "*.*"). False when the listing cannot be started;
// entries is then empty.
bool ListFolder(const std::string& strFolder, std::vector<CFolderEntry>& entries);

// ".ext;" in lower case from the name's last "." to its end, or ".;" for a name
// without ".". Looked up in the pattern text as a plain substring.
std::string ExtensionKey(const std::string& strName);

// The name passes the pattern text (such as "*.bmp;*.png;"): every name under
// "*.*;", otherwise only a name whose extension key occurs in it.
bool PatternTextAccepts(const std::string& strPatternText, const std::string& strName);

// Names order: byte by byte, A-Z folded to a-z, bytes unsigned.
inline bool NameLess(const std::string& a, const std::string& b) { return CompareNoCaseAscii(a, b) < 0; }

// The passing names of the listing's files to open (FolderEntryUse::kOpen) in
// name order; equal names (by the order above) stay in listing order, as if each
// had been inserted after the last name not greater than it, in one sort rather
// than one insertion per name.
std::vector<std::string> BuildNameList(const std::vector<CFolderEntry>& entries, const std::string& strPatternText);

// Where a step goes.
struct CNavigationChoice {
    enum Outcome {
        kNoFiles,  // nothing to step to: show pszMessage (OK box), stop
        kOpen,     // open names[nTarget]
        kAskWrap,  // ask pszMessage (OK/Cancel, information); OK opens names[nTarget]
    };
    Outcome nOutcome = kNoFiles;
    size_t nTarget = 0;
    const char* pszMessage = nullptr;
};

// The step from the file on display (strPathName, the document's full path) to
// its successor (bNext) or predecessor in names, with the wrap-around question at
// either end and when the file on display is no longer listed.
CNavigationChoice ChooseNeighbour(const std::vector<std::string>& names, const std::string& strPathName, bool bNext);

// strFolder + "\" + strName, without doubling a "\" the folder already ends with
// (a drive's root folder such as "C:\"). The batch run joins real paths of both
// builds with the platform's separator in place of "\".
std::string JoinFolderPath(const std::string& strFolder, const std::string& strName, char chSeparator = '\\');

// The listing search pattern for a folder: the folder followed by "\*.*".
std::string FolderSearchPattern(const std::string& strFolder);

// Next and previous file are offered once a file was opened (the document has a
// path) and a working folder is known.
inline bool CanStepFolder(const std::string& strPathName, const std::string& strCurrentDirectory) {
    return !strPathName.empty() && !strCurrentDirectory.empty();
}

// Folder tracking of an opened file: the folder before the path's last "\\" (empty
// without one) becomes the working folder when the process's current folder could
// be read (bCurrentKnown) and differs from it, case-blind. Returns the folder to
// make current, or false when the working folder stays as it is.
bool FolderToTrack(const std::string& strPath, bool bCurrentKnown, const std::string& strCurrent,
                   std::string& strFolder);

// What opening a file with folder tracking does to the working folder setting,
// whose buffer holds nSettingSize bytes.
struct CFolderTracking {
    bool bMakeCurrent = false;  // make strFolder the process's current folder; store it only if that works
    bool bStore = false;        // strFolder becomes the working folder setting
    std::string strFolder;
};
// A folder that is current already still becomes the working folder: otherwise
// Space and Backspace would step through whatever folder the setting named before
// (or stay off on a first start). A folder too long for the setting changes
// nothing.
CFolderTracking TrackOpenedFile(const std::string& strPath, bool bCurrentKnown, const std::string& strCurrent,
                                size_t nSettingSize);

// Copies a folder into a setting's buffer; a folder that does not fit leaves the
// setting empty rather than cut into the name of some other folder.
template <size_t N>
void StoreFolderSetting(char (&buf)[N], const std::string& strFolder) {
    if (strFolder.size() < N)
        std::memcpy(buf, strFolder.c_str(), strFolder.size() + 1);
    else
        buf[0] = '\0';
}

extern const char kNavNoPictureFiles[];
extern const char kNavNoNextFile[];
extern const char kNavNoPrevFile[];
extern const char kNavLostFileNext[];
extern const char kNavLostFilePrev[];
