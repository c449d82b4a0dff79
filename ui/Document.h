// CUiDocument: the base of the program's one document. It holds the path and the
// title, knows its views, and is the second stop of command routing (after the
// view, before the frame). The single-document template (ui/App.h) creates it
// once and reuses it for every new or opened file.
#pragma once
#include "ui/CmdTarget.h"
#include <string>
#include <vector>

class CUiScrollView;
class CUiFrame;

class CUiDocument : public CCmdTarget {
public:
    CUiDocument() = default;
    ~CUiDocument() override;

    const std::string& GetPathName() const { return m_strPathName; }
    const std::string& GetTitle() const { return m_strTitle; }

    // Stores the full path (GetFullPathName) and sets the title to the part after
    // the last "\" through SetTitle. No recent-file list exists; bAddToMRU is
    // accepted for the callers' sake and ignored.
    virtual void SetPathName(const char* pszPathName, bool bAddToMRU = true);
    // Stores the title and refreshes the caption of the frame ("title - skiv").
    virtual void SetTitle(const char* pszTitle);

    // The framework's life-cycle calls, overridable.
    virtual void DeleteContents() {}
    virtual BOOL OnNewDocument();                      // DeleteContents, path cleared
    virtual BOOL OnOpenDocument(const char* pszPath);  // DeleteContents; TRUE
    virtual void OnCloseDocument();                    // destroys the frame, DeleteContents
    virtual BOOL SaveModified() { return TRUE; }       // FALSE stops a close or a new/open

    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }
    bool IsModified() const { return m_bModified; }

    // Calls OnUpdate(pSender, lHint, pHint) of every view except pSender.
    void UpdateAllViews(CUiScrollView* pSender, LPARAM lHint = 0, void* pHint = nullptr);

    void AddView(CUiScrollView* pView);
    void RemoveView(CUiScrollView* pView);
    CUiScrollView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
    // The frame of the first view (the main frame in this program), or nullptr.
    CUiFrame* GetFrame() const;

protected:
    std::string m_strPathName;
    std::string m_strTitle;
    bool m_bModified = false;

private:
    std::vector<CUiScrollView*> m_views;
};
