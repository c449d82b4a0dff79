// A scripted IPrompts for in-process tests: it records every question (kind,
// text, flags, file-dialog request) and answers from queues, falling back to the
// box's default button, a cancelled dialog or an empty folder.
#pragma once
#include "ui/Prompts.h"
#include <deque>

struct CPromptRecord {
    std::string strKind;     // "message", "open", "save", "folder" or AskCustom's kind
    std::string strText;     // message text, folder browser title, custom question text
    std::string strCaption;  // message boxes
    UINT nFlags = 0;         // message boxes
    HWND hOwner = nullptr;
    std::string strInitial;   // folder browser
    CFileDialogRequest file;  // file dialogs, as they were asked
};

struct CFileAnswer {
    bool bOk = false;
    std::string strPath;             // becomes request.strFileName
    int nFilterIndex = -1;           // -1: keep the preselected entry
    std::vector<std::string> files;  // empty: { strPath }
    std::string strCurrentDirAfter;  // the real dialog moves the current folder; empty: not moved
};

class CScriptedPrompts : public IPrompts {
public:
    std::vector<CPromptRecord> m_records;
    std::deque<int> m_answers;  // message boxes and custom questions
    std::deque<CFileAnswer> m_fileAnswers;
    std::deque<std::string> m_folderAnswers;
    // Called with each record while the "box" is up, before it is answered.
    std::function<void(const CPromptRecord&)> m_onPrompt;

    void PushAnswer(int nAnswer) { m_answers.push_back(nAnswer); }
    void PushFileAnswer(const CFileAnswer& a) { m_fileAnswers.push_back(a); }
    void PushFolderAnswer(const std::string& s) { m_folderAnswers.push_back(s); }
    std::vector<std::string> Texts() const;  // texts of all records, in order

    int MessageBox(HWND hOwner, const std::string& strText, const std::string& strCaption, UINT nFlags) override;
    bool FileDialog(CFileDialogRequest& request) override;
    std::string BrowseForFolder(HWND hOwner, const std::string& strTitle, const std::string& strInitial) override;
    int AskCustom(const std::string& strKind, HWND hOwner, const std::string& strText,
                  const std::function<int()>& show) override;

    // The button a real box would return on Enter: its default button.
    static int DefaultAnswer(UINT nFlags);

private:
    // Keeps the record and shows it to m_onPrompt, as the box comes up.
    void Note(const CPromptRecord& r);
};
