// What Save and Save As decide before anything is written: which formats Save
// writes back in place, the Save As dialog's initial name, the extension a typed
// name gets from the chosen type, and whether the open file itself was the target.
#pragma once
#include <cstdint>
#include <string>

// Save over the open file, by the picture's source-format code.
struct CSaveDecision {
    enum Action { kSaveBmp, kSavePng, kRefuse };
    Action nAction = kRefuse;
    const char* pszMessage = nullptr;  // the refusal (OK box) or the question (Yes/No box)
};
CSaveDecision DecideSave(int32_t nSourceFormat);

// Save is offered while a selection exists and a built-in reader (BMP or PNG)
// decoded the picture; Save As and the batch command while a selection exists.
bool CanSave(bool bSelected, int32_t nDecodedFormat);
inline bool CanSaveAs(bool bSelected) { return bSelected; }

// The Save As dialog's initial name: the open path's name part, cut before its
// last "." if it has one (pic.bmp gives pic).
std::string SaveAsInitialName(const std::string& strPathName);

// The Save As dialog's filter text; entry 1 writes BMP, entry 2 PNG.
extern const char kSaveAsFilter[];

// Where Save As writes and in which format.
struct CSaveAsTarget {
    bool bPng = false;             // the chosen entry alone decides the format
    std::string strPath;           // the dialog's path, with ".bmp"/".png" added if the name had no "."
    bool bExtensionAdded = false;  // then an existing file of that name needs the question
};
// nFilterIndex: the dialog's chosen entry (2 PNG, anything else BMP).
CSaveAsTarget SaveAsTarget(const std::string& strDialogPath, int32_t nFilterIndex);

// Save As opens its dialog in the folder of the previous Save As and then puts the
// working folder back. Before the dialog: the folder to enter (the remembered Save
// As folder when there is one and it is not current already), or empty to stay.
std::string SaveAsDialogFolder(const std::string& strCurrent, const std::string& strSaveDirectory);
// After the dialog, strSaveDirectory already being where the dialog left the
// current folder: whether to return to strRemembered, the folder current before.
bool ReturnAfterSaveAs(const std::string& strRemembered, const std::string& strSaveDirectory);

// The dialog's path (before any extension was added) names the open file, so the
// file on display was rewritten and must be read again. Case-blind, A-Z only.
bool IsOpenFile(const std::string& strDialogPath, const std::string& strPathName);

extern const char kAskOverwrite[];
extern const char kRefuseMacBinary[];
extern const char kRefuseFormat[];
extern const char kReopenFailed[];
