// CBatchRunDlg: the modeless log window of a batch run (IDD_BATCH_RUN), owned by the
// batch dialog. It shows the log, lets the user stop the run (中止) and, once the
// run is over, close it (閉じる); the frame's close request is honoured only once
// the stop flag is set. It deletes itself when its window is destroyed and tells
// its owner, so the run never touches a window that is gone and the batch dialog
// stops waiting for it.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "ui/Dialog.h"

class CBatchRunDlg : public CUiDialog {
public:
    // Makes and shows the window, which from then on deletes itself when it is
    // destroyed; onGone is called then, with this window. Null when it could not
    // be made.
    static CBatchRunDlg* Open(HWND hOwner, std::function<void(CBatchRunDlg*)> onGone);

    BOOL OnInitDialog() override;
    INT_PTR DialogProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    // Inserts the text at the log's caret (which stays at the end unless the user
    // moves it), over any selection, without undo.
    void AppendLog(const std::string& strText);
    // The control refused part of an insertion: the log restarts with the text of
    // that insertion.
    void OnLogFull();
    void OnStop();          // IDOK (中止)
    void OnCloseButton();   // IDCANCEL (閉じる), enabled once the run is over
    void OnCloseRequest();  // the frame's close
    // The run has ended: the stop flag is set and 閉じる is enabled.
    void RunOver();

    // m_bStop: set by 中止, by the answer ｷｬﾝｾﾙ and when the run is over.
    bool IsStopSet() const { return m_bStop; }
    void SetStop() { m_bStop = true; }

    std::string m_strLastText;
    CUiControl m_editLog;

private:
    explicit CBatchRunDlg(std::function<void(CBatchRunDlg*)> onGone);

    bool m_bStop = false;
    bool m_bOwnsItself = false;
    std::function<void(CBatchRunDlg*)> m_onGone;
    bool m_bInserting = false;   // inside AppendLog's insertion
    bool m_bRefused = false;     // the control refused part of it
    bool m_bRestarting = false;  // inside OnLogFull's replacement
};
