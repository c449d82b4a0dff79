// COverwriteDlg: the batch run's question before an existing output file is
// written over (IDD_OVERWRITE). Ask answers yes, no, overwrite all or cancel;
// Enter answers no, as いいえ is the default button, and Escape cancel.
#pragma once
#include <windows.h>

#include <string>

#include "batch/BatchSeams.h"
#include "ui/Dialog.h"

class COverwriteDlg : public CUiDialog {
public:
    explicit COverwriteDlg(HWND hParent = nullptr);

    // Shows the question for the path modally (through the prompts, so an
    // in-process test can answer it) and returns the answer.
    EOverwriteAnswer Ask(const std::string& strPath);

    void DoDataExchange(CDataExchange& dx) override;
    void OnNo();            // IDC_OVERWRITE_NO
    void OnOverwriteAll();  // IDC_OVERWRITE_ALL

    // What the buttons that are not OK or Cancel answered; -1 for neither.
    int m_nForcedResult = -1;
    std::string m_strFileName;

    // The prompt kind under which Ask goes through IPrompts::AskCustom.
    static const char kPromptKind[];  // "overwrite"
};
