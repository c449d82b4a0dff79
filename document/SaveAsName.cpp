/*
 * Takes the decisions behind Save and Save As on format codes and strings alone; the document
 * shows the boxes and writes the files. SaveAsDialogFolder is asked before the dialog,
 * ReturnAfterSaveAs after it, once the folder the dialog ended in has been stored. SaveAsTarget
 * then fixes path and format, and IsOpenFile tells whether the open picture must be read again.
 */
#include "document/SaveAsName.h"

#include "core/Dib.h"
#include "core/Mbcs.h"

const char kSaveAsFilter[] = "(*.bmp) BMP|*.bmp|(*.png) PNG|*.png||";
const char kAskOverwrite[] = "ファイルを上書きします。よろしいですか?";
const char kRefuseMacBinary[] =
    "Mac Binary ヘッダの付いたファイルには上書きできません\n[名前を付けて保存] を使用してください";
const char kRefuseFormat[] = "この形式のファイルには上書きできません";
const char kReopenFailed[] = "ファイルの再オープンに失敗しました";

CSaveDecision DecideSave(int32_t nSourceFormat) {
    CSaveDecision d;
    switch (nSourceFormat) {
    case kSourceBmp:
        d.nAction = CSaveDecision::kSaveBmp;
        d.pszMessage = kAskOverwrite;
        break;
    case kSourcePng:
        d.nAction = CSaveDecision::kSavePng;
        d.pszMessage = kAskOverwrite;
        break;
    // nAction keeps its default, kRefuse, so the refusing cases set only the message.
    case kSourceMacBinary: d.pszMessage = kRefuseMacBinary; break;
    default: d.pszMessage = kRefuseFormat; break;
    }
    return d;
}

bool CanSave(bool bSelected, int32_t nDecodedFormat) {
    return bSelected && (nDecodedFormat == kDecodedBmp || nDecodedFormat == kDecodedPng);
}

std::string SaveAsInitialName(const std::string& strPathName) {
    std::string name = MbcsFileNamePart(strPathName);
    // Only the last dot counts: "a.b.bmp" becomes "a.b".
    const size_t dot = MbcsReverseFind(name, '.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

CSaveAsTarget SaveAsTarget(const std::string& strDialogPath, int32_t nFilterIndex) {
    CSaveAsTarget t;
    // A typed extension does not change the format: "pic.bmp" with entry 2 keeps its name and is
    // written as PNG.
    t.bPng = nFilterIndex == 2;
    t.strPath = strDialogPath;
    // Only the name part counts: a "." in a folder name ("C:\my.pics\pic") is no
    // extension of the file.
    if (MbcsReverseFind(MbcsFileNamePart(strDialogPath), '.') == std::string::npos) {
        t.strPath += t.bPng ? ".png" : ".bmp";
        t.bExtensionAdded = true;
    }
    return t;
}

bool IsOpenFile(const std::string& strDialogPath, const std::string& strPathName) {
    return EqualNoCaseAscii(strDialogPath, strPathName);
}

std::string SaveAsDialogFolder(const std::string& strCurrent, const std::string& strSaveDirectory) {
    if (strSaveDirectory.empty() || strCurrent == strSaveDirectory) return std::string();
    return strSaveDirectory;
}

bool ReturnAfterSaveAs(const std::string& strRemembered, const std::string& strSaveDirectory) {
    // An empty strRemembered means the folder could not be read before the dialog, so there is
    // nowhere to return to.
    return !strRemembered.empty() && strRemembered != strSaveDirectory;
}
