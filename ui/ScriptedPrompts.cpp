// The scripted prompts of the in-process tests.
#include "ui/ScriptedPrompts.h"

std::vector<std::string> CScriptedPrompts::Texts() const {
    std::vector<std::string> v;
    for (const CPromptRecord& r : m_records)
        v.push_back(r.strText);
    return v;
}

int CScriptedPrompts::DefaultAnswer(UINT nFlags) {
    static const int kOk[] = {IDOK};
    static const int kOkCancel[] = {IDOK, IDCANCEL};
    static const int kAbort[] = {IDABORT, IDRETRY, IDIGNORE};
    static const int kYesNoCancel[] = {IDYES, IDNO, IDCANCEL};
    static const int kYesNo[] = {IDYES, IDNO};
    static const int kRetryCancel[] = {IDRETRY, IDCANCEL};
    const int* p = kOk;
    size_t n = 1;
    switch (nFlags & MB_TYPEMASK) {
    case MB_OKCANCEL: p = kOkCancel; n = 2; break;
    case MB_ABORTRETRYIGNORE: p = kAbort; n = 3; break;
    case MB_YESNOCANCEL: p = kYesNoCancel; n = 3; break;
    case MB_YESNO: p = kYesNo; n = 2; break;
    case MB_RETRYCANCEL: p = kRetryCancel; n = 2; break;
    default: break;
    }
    size_t nDefault = (nFlags & MB_DEFMASK) >> 8;
    return p[nDefault < n ? nDefault : 0];
}

int CScriptedPrompts::MessageBox(HWND hOwner, const std::string& strText, const std::string& strCaption,
                                 UINT nFlags) {
    CPromptRecord r;
    r.strKind = "message";
    r.strText = strText;
    r.strCaption = strCaption;
    r.nFlags = nFlags;
    r.hOwner = hOwner;
    m_records.push_back(r);
    if (m_onPrompt)
        m_onPrompt(r);
    if (m_answers.empty())
        return DefaultAnswer(nFlags);
    int n = m_answers.front();
    m_answers.pop_front();
    return n;
}

bool CScriptedPrompts::FileDialog(CFileDialogRequest& request) {
    CPromptRecord r;
    r.strKind = request.bOpen ? "open" : "save";
    r.strText = request.strTitle;
    r.hOwner = request.hOwner;
    r.file = request;
    m_records.push_back(r);
    if (m_onPrompt)
        m_onPrompt(r);
    request.files.clear();
    if (m_fileAnswers.empty())
        return false;
    CFileAnswer a = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    if (!a.strCurrentDirAfter.empty())
        ::SetCurrentDirectoryA(a.strCurrentDirAfter.c_str());
    if (!a.bOk)
        return false;
    request.files = a.files.empty() ? std::vector<std::string>{a.strPath} : a.files;
    request.strFileName = a.strPath.empty() ? request.files.front() : a.strPath;
    if (a.nFilterIndex >= 0)
        request.nFilterIndex = a.nFilterIndex;
    return true;
}

std::string CScriptedPrompts::BrowseForFolder(HWND hOwner, const std::string& strTitle,
                                              const std::string& strInitial) {
    CPromptRecord r;
    r.strKind = "folder";
    r.strText = strTitle;
    r.strInitial = strInitial;
    r.hOwner = hOwner;
    m_records.push_back(r);
    if (m_onPrompt)
        m_onPrompt(r);
    if (m_folderAnswers.empty())
        return std::string();
    std::string s = m_folderAnswers.front();
    m_folderAnswers.pop_front();
    return s;
}

int CScriptedPrompts::AskCustom(const std::string& strKind, HWND hOwner, const std::string& strText,
                                const std::function<int()>& show) {
    (void)show;
    CPromptRecord r;
    r.strKind = strKind;
    r.strText = strText;
    r.hOwner = hOwner;
    m_records.push_back(r);
    if (m_onPrompt)
        m_onPrompt(r);
    if (m_answers.empty())
        return IDCANCEL;
    int n = m_answers.front();
    m_answers.pop_front();
    return n;
}
