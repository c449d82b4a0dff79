// CBMPSkivDoc: the one document, the picture that is open with its selection.
// This is the shell's first cut: it reads a file through the loading pipeline and
// reloads the plug-ins for every new document; the Open and Save commands, the
// title and the reading notice come with the document work.
#pragma once
#include <string>

#include "core/Dib.h"
#include "doc/SelectionRecord.h"
#include "ui/Document.h"

class CBMPSkivDoc : public CUiDocument, public CSelectionRecord {
public:
    CBMPSkivDoc();
    ~CBMPSkivDoc() override;

    // The one way a file comes into the document. bTrackFolder: the file's folder
    // becomes the working folder.
    virtual BOOL LoadPicture(const char* pszPath, BOOL bTrackFolder);

    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const char* pszPath) override;
    void OnCloseDocument() override;

    std::string m_strOpenFilter;
    CDib m_picture;
};
