/*
 * Judges names by two independent tests: a scan of the path for a name with a bad end, and a round
 * trip between wide text and the code page, where any difference gives kCodePage.
 */
#include "core/CodePageNames.h"

#include "core/Platform.h"

const char* NameProblemMessage(ENameProblem nProblem) {
    switch (nProblem) {
    case ENameProblem::kNone: return "";
    case ENameProblem::kCodePage: return "ファイル名に表せない文字が含まれています";
    case ENameProblem::kTrailing: return "ファイル名の末尾がピリオドか空白です";
    }
    return "";
}

bool PathHasTrailingDotOrSpace(const std::string& strPath) {
    size_t nLength = 0;     // characters of the name so far
    bool bBadEnd = false;   // it ends in a single-byte "." or " "
    bool bDotsOnly = true;  // it is dots only ("." and ".." name folders)
    // One or two dots pass, but "..." has nLength 3 and is bad; an empty name, as between two
    // separators, is not.
    auto badName = [&] { return nLength > 0 && bBadEnd && !(bDotsOnly && nLength <= 2); };
    for (size_t i = 0; i < strPath.size(); ++i) {
        const char ch = strPath[i];
        // The trail byte is skipped with its lead byte, as it can have the value of "\" and would
        // then end the name too early.
        if (PlatformIsLeadByte(static_cast<uint8_t>(ch)) && i + 1 < strPath.size()) {
            ++i;
            ++nLength;
            bBadEnd = bDotsOnly = false;
        } else if (ch == '\\' || ch == '/') {
            if (badName()) return true;
            nLength = 0;
            bBadEnd = false;
            bDotsOnly = true;
        } else {
            ++nLength;
            bBadEnd = ch == '.' || ch == ' ';
            bDotsOnly = bDotsOnly && ch == '.';
        }
    }
    // The last name has no separator after it to trigger the check.
    return badName();
}

ENameProblem AnsiNameFromWide(const ICodePage& codePage, const std::wstring& strWide, std::string& strAnsi) {
    bool bLost = false;
    strAnsi = codePage.ToAnsi(strWide, bLost);
    // The way back catches a mapping that the conversion did not own up to.
    if (bLost || codePage.ToWide(strAnsi) != strWide) return ENameProblem::kCodePage;
    return ENameProblem::kNone;
}

ENameProblem CheckAnsiName(const ICodePage& codePage, const std::string& strAnsi) {
    bool bLost = false;
    const std::string strBack = codePage.ToAnsi(codePage.ToWide(strAnsi), bLost);
    return bLost || strBack != strAnsi ? ENameProblem::kCodePage : ENameProblem::kNone;
}
