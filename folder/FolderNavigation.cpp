/*
 * Turns a folder listing into a sorted list of openable names, decides where a step from the file
 * on display goes, and works out what opening a file does to the working folder. ChooseNeighbour
 * answers with an index into the list it was given, so that list must stay unchanged until the
 * index is used. Nothing here asks the user or opens a picture: results carry the message and the
 * target, and the caller acts on them.
 */
#include "folder/FolderNavigation.h"

#include <algorithm>

#include "core/Mbcs.h"
#include "core/SafeFile.h"

const char kNavNoPictureFiles[] = "ディレクトリに画像ファイルが見つかりません";
const char kNavNoNextFile[] = "次のファイルはありません\nディレクトリの先頭に移動します";
const char kNavNoPrevFile[] = "前のファイルはありません\nディレクトリの最後に移動します";
const char kNavLostFileNext[] = "表示中のファイルが見つかりません\nディレクトリの先頭に移動します";
const char kNavLostFilePrev[] = "表示中のファイルが見つかりません\nディレクトリの最後に移動します";

std::string ExtensionKey(const std::string& strName) {
    const size_t dot = MbcsReverseFind(strName, '.');
    if (dot == std::string::npos) return ".;";
    // The closing ";" makes the extension match whole: "A.JP" gives ".jp;", which does not occur
    // in "*.jpg;". Only the key is lowered, so the pattern text has to be in lower case already.
    std::string key = strName.substr(dot) + ";";
    MbcsMakeLower(key);
    return key;
}

bool PatternTextAccepts(const std::string& strPatternText, const std::string& strName) {
    // "*.*;" needs its own test because a key such as ".bmp;" does not occur in it.
    return strPatternText == "*.*;" || strPatternText.find(ExtensionKey(strName)) != std::string::npos;
}

FolderEntryUse UseOfFolderEntry(const CFolderEntry& entry) {
    // Tested before the name problem, so a folder with an unreachable name is skipped rather than
    // counted as a lost picture.
    if (entry.bFolder || entry.bSpecial) return FolderEntryUse::kSkip;
    if (entry.nNameProblem != ENameProblem::kNone) return FolderEntryUse::kNameLost;
    // A leftover of a writer that was killed holds part of a picture at best.
    if (CSafeFileWriter::IsTemporaryName(entry.strName)) return FolderEntryUse::kSkip;
    return FolderEntryUse::kOpen;
}

std::vector<std::string> BuildNameList(const std::vector<CFolderEntry>& entries, const std::string& strPatternText) {
    std::vector<std::string> names;
    for (const CFolderEntry& e : entries)
        if (UseOfFolderEntry(e) == FolderEntryUse::kOpen && PatternTextAccepts(strPatternText, e.strName))
            names.push_back(e.strName);
    // Stable, so names equal under the folding keep listing order, exactly as an
    // insertion after the last equal name would leave them.
    std::stable_sort(names.begin(), names.end(), NameLess);
    return names;
}

CNavigationChoice ChooseNeighbour(const std::vector<std::string>& names, const std::string& strPathName, bool bNext) {
    CNavigationChoice choice;
    if (names.empty()) {
        choice.pszMessage = kNavNoPictureFiles;
        return choice;
    }
    const std::string current = MbcsFileNamePart(strPathName);
    // Cannot wrap below zero, since an empty list has returned above.
    const size_t last = names.size() - 1;
    const size_t wrapTo = bNext ? 0 : last;
    size_t found = names.size();
    for (size_t i = 0; i < names.size(); ++i) {
        if (EqualNoCaseAscii(names[i], current)) {
            found = i;
            break;
        }
    }
    if (found == names.size()) {
        choice.nOutcome = CNavigationChoice::kAskWrap;
        choice.nTarget = wrapTo;
        choice.pszMessage = bNext ? kNavLostFileNext : kNavLostFilePrev;
    } else if (found == (bNext ? last : 0)) {
        // With three names, next from index 2 asks and targets 0. A single name is both ends at
        // once, so either direction asks and targets that name again.
        choice.nOutcome = CNavigationChoice::kAskWrap;
        choice.nTarget = wrapTo;
        choice.pszMessage = bNext ? kNavNoNextFile : kNavNoPrevFile;
    } else {
        choice.nOutcome = CNavigationChoice::kOpen;
        // Both ends were handled above, so neither found + 1 nor found - 1 leaves the list.
        choice.nTarget = bNext ? found + 1 : found - 1;
    }
    return choice;
}

std::string JoinFolderPath(const std::string& strFolder, const std::string& strName, char chSeparator) {
    if (MbcsEndsWith(strFolder, chSeparator)) return strFolder + strName;
    return strFolder + chSeparator + strName;
}

std::string FolderSearchPattern(const std::string& strFolder) { return JoinFolderPath(strFolder, "*.*"); }

bool FolderToTrack(const std::string& strPath, bool bCurrentKnown, const std::string& strCurrent,
                   std::string& strFolder) {
    // Written even when the result is false: TrackOpenedFile still stores this folder when it is
    // current already.
    strFolder = MbcsFolderPart(strPath);
    return bCurrentKnown && !EqualNoCaseAscii(strFolder, strCurrent);
}

CFolderTracking TrackOpenedFile(const std::string& strPath, bool bCurrentKnown, const std::string& strCurrent,
                                size_t nSettingSize) {
    CFolderTracking t;
    if (FolderToTrack(strPath, bCurrentKnown, strCurrent, t.strFolder)) {
        t.bMakeCurrent = true;
        // Strictly less leaves room for the closing zero: a buffer of 260 bytes takes at most 259.
        t.bStore = t.strFolder.size() < nSettingSize;
    } else {
        t.bStore = bCurrentKnown && !t.strFolder.empty();
    }
    return t;
}

bool ListFolder(const std::string& strFolder, std::vector<CFolderEntry>& entries) {
    entries.clear();
    // Each entry is copied, because VisitFolder reuses one CFolderEntry for the whole listing.
    return VisitFolder(strFolder, [&entries](const CFolderEntry& e) { entries.push_back(e); });
}
