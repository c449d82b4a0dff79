// The frame's control bars.
// CUiControlBar: a child window that the frame lays out at its top or bottom.
// CUiToolBar: a comctl32 tool bar made from a strip of 16 x 15 images and a list
//   of command ids (0 = separator); button states come from update handlers at
//   idle time; tool tips and fly-by status texts come from the command's prompt.
// CUiStatusBar: a status bar with one pane, the message pane.
#pragma once
#include "ui/UiIds.h"
#include "ui/Wnd.h"
#include <vector>

class CUiFrame;

class CUiControlBar : public CUiWnd {
public:
    ~CUiControlBar() override;  // leaves the frame's list, destroys its window
    UINT GetID() const { return m_nID; }
    bool IsAtTop() const { return m_bTop; }
    int GetHeight() const;  // 0 while hidden
    CUiFrame* GetFrame() const { return m_pFrame; }
    // The frame's window went, and the bar's with it.
    void OnFrameDestroyed() { m_hWnd = nullptr; }
    // The frame object itself went.
    void OnFrameGone() {
        m_hWnd = nullptr;
        m_pFrame = nullptr;
    }

protected:
    UINT m_nID = 0;
    bool m_bTop = true;
    CUiFrame* m_pFrame = nullptr;
    // Bars are comctl32 windows; they are not created through the trampoline.
    bool AttachCreated(CUiFrame* pFrame, HWND hWnd, UINT nID, bool bTop);
};

class CUiToolBar : public CUiControlBar {
public:
    ~CUiToolBar() override;
    // dwStyle: WS_CHILD | WS_VISIBLE (visibility only is taken from it).
    bool Create(CUiFrame* pFrame, DWORD dwStyle = WS_CHILD | WS_VISIBLE, UINT nID = UI_IDW_TOOLBAR);
    // Images from bitmap resource nIDBitmap (its standard greys mapped to the
    // system colours), one per non-separator id, in order.
    bool LoadToolBar(UINT nIDBitmap, const UINT* pIDs, size_t nCount, int cx = 16, int cy = 15);
    // The same from a bitmap made at run time; the bar takes ownership of hbm.
    bool SetButtons(HBITMAP hbm, const UINT* pIDs, size_t nCount, int cx = 16, int cy = 15);

    void SetToolTips(bool bOn) { m_bToolTips = bOn; }  // tips shown from the prompt
    void SetFlyBy(bool bOn) { m_bFlyBy = bOn; }        // status text while the pointer is over a button
    bool HasToolTips() const { return m_bToolTips; }
    bool HasFlyBy() const { return m_bFlyBy; }

    const std::vector<UINT>& GetButtonIDs() const { return m_ids; }
    bool IsButtonEnabled(UINT nID) const;
    bool IsButtonChecked(UINT nID) const;
    void EnableButton(UINT nID, bool bOn);
    void CheckButton(UINT nID, bool bOn);

private:
    std::vector<UINT> m_ids;
    HBITMAP m_hbm = nullptr;
    bool m_bToolTips = true;
    bool m_bFlyBy = true;
};

class CUiStatusBar : public CUiControlBar {
public:
    bool Create(CUiFrame* pFrame, DWORD dwStyle = WS_CHILD | WS_VISIBLE, UINT nID = UI_IDW_STATUS_BAR);
    // The message pane's text (also the bar's window text).
    void SetText(const char* pszText);
    std::string GetText() const;
    // How often the pane text was really set: lets tests see repaint-free repeats.
    unsigned GetSetCount() const { return m_nSetCount; }

private:
    unsigned m_nSetCount = 0;
};
