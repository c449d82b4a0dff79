// The scripted prompts of the in-process tests.
#include "ui/ScriptedPrompts.h"

namespace {

// The first queued answer, taken off the queue; fallback when none is left.
template <class T>
T TakeAnswer(std::deque<T>& answers, T fallback) {
    if (answers.empty())
        return fallback;
    // Copied out first, because pop_front destroys the element that front() refers to.
    T a = answers.front();
    answers.pop_front();
    return a;
}

}  // namespace

// The callback gets the caller's record, not the stored element, so a nested prompt that grows
// m_records cannot leave r dangling. Callers take their answer only after this returns, so
// m_onPrompt may still queue one.
void CScriptedPrompts::Note(const CPromptRecord& r) {
    m_records.push_back(r);
    if (m_onPrompt)
        m_onPrompt(r);
}

std::vector<std::string> CScriptedPrompts::Texts() const {
    std::vector<std::string> v;
    for (const CPromptRecord& r : m_records)
        v.push_back(r.strText);
    return v;
}

// Picks the row of button ids for the box type, in the order the buttons stand, then indexes it
// with the default-button bits. MB_OK keeps the row set before the switch.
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
    case MB_OKCANCEL:
        p = kOkCancel;
        n = 2;
        break;
    case MB_ABORTRETRYIGNORE:
        p = kAbort;
        n = 3;
        break;
    case MB_YESNOCANCEL:
        p = kYesNoCancel;
        n = 3;
        break;
    case MB_YESNO:
        p = kYesNo;
        n = 2;
        break;
    case MB_RETRYCANCEL:
        p = kRetryCancel;
        n = 2;
        break;
    default: break;
    }
    // MB_DEFBUTTON2 is 0x100, so the shift gives a zero-based index: MB_YESNO | MB_DEFBUTTON2
    // gives 1, IDNO. MB_OK | MB_DEFBUTTON2 also gives 1, past its single button, and falls back to
    // IDOK.
    size_t nDefault = (nFlags & MB_DEFMASK) >> 8;
    return p[nDefault < n ? nDefault : 0];
}

int CScriptedPrompts::MessageBox(HWND hOwner, const std::string& strText, const std::string& strCaption, UINT nFlags) {
    CPromptRecord r;
    r.strKind = "message";
    r.strText = strText;
    r.strCaption = strCaption;
    r.nFlags = nFlags;
    r.hOwner = hOwner;
    Note(r);
    return TakeAnswer(m_answers, DefaultAnswer(nFlags));
}

bool CScriptedPrompts::FileDialog(CFileDialogRequest& request) {
    CPromptRecord r;
    r.strKind = request.bOpen ? "open" : "save";
    r.strText = request.strTitle;
    r.hOwner = request.hOwner;
    // Copied before the request is changed below, so the record shows the question and not the
    // answer.
    r.file = request;
    Note(r);
    request.files.clear();
    // No answer left is a cancelled dialog.
    const CFileAnswer a = TakeAnswer(m_fileAnswers, CFileAnswer());
    // Comes before the bOk test, so a cancelled dialog can move the current folder too.
    if (!a.strCurrentDirAfter.empty())
        ::SetCurrentDirectoryA(a.strCurrentDirAfter.c_str());
    if (!a.bOk)
        return false;
    // Leaves at least one entry in files, which front() on the next line relies on.
    request.files = a.files.empty() ? std::vector<std::string>{a.strPath} : a.files;
    request.strFileName = a.strPath.empty() ? request.files.front() : a.strPath;
    if (a.nFilterIndex >= 0)
        request.nFilterIndex = a.nFilterIndex;
    return true;
}

std::string CScriptedPrompts::BrowseForFolder(HWND hOwner, const std::string& strTitle, const std::string& strInitial) {
    CPromptRecord r;
    r.strKind = "folder";
    r.strText = strTitle;
    r.strInitial = strInitial;
    r.hOwner = hOwner;
    Note(r);
    return TakeAnswer(m_folderAnswers, std::string());
}

int CScriptedPrompts::AskCustom(const std::string& strKind, HWND hOwner, const std::string& strText,
                                const std::function<int()>& show) {
    (void)show;
    CPromptRecord r;
    r.strKind = strKind;
    r.strText = strText;
    r.hOwner = hOwner;
    Note(r);
    // Shares m_answers with MessageBox, so answers must be queued in the order in which boxes and
    // custom questions come up.
    return TakeAnswer(m_answers, static_cast<int>(IDCANCEL));
}
