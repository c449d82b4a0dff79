// CBMPSkivView: the scrolling view that shows the picture one screen pixel per
// picture pixel, with the selection as an inverted frame, and every way of
// editing the selection.
//
// Bodies: BMPSkivView_win.cpp (construction, display, background, inside and
// outside display, window options, the frame drawing helpers); the editing
// members (mouse, keys, range dialog, margins, stored selections) live in files
// of their own and register their commands in RegisterEditingCommands().
//
// Coordinates: the display bitmap, m_ptAnchor/m_ptCorner and the document's
// rectangles are picture pixels; the window is picture pixels minus the scroll
// position. The display bitmap carries the selection's frame inverted into it
// whenever a selection exists and no rubber band is being drawn.
//
// It works with what it is given at creation: the settings of the run, the frame
// around it as an IViewHost and the prompts; it knows neither the application
// object nor the main frame's class.
#pragma once
#include <windows.h>

#include "core/DisplayBitmap_win.h"
#include "ui/ScrollView.h"

class CBMPSkivDoc;
class CCmdUI;
class CSettings;
class IPrompts;
class IViewHost;
struct CSelectionCorners;

class CBMPSkivView : public CUiScrollView {
public:
    // All three outlive the view (the host is the frame that owns it).
    CBMPSkivView(CSettings& settings, IViewHost& host, IPrompts& prompts);
    ~CBMPSkivView() override;

    CBMPSkivDoc* GetDocument() const;

    // The framework's calls.
    bool PreCreateWindow(CREATESTRUCTA& cs) override;
    void OnInitialUpdate() override;
    void OnUpdate(CUiScrollView* pSender, LPARAM lHint, void* pHint) override;
    void OnDraw(HDC hdc) override;

    // Messages of the display.
    BOOL OnEraseBkgnd(HDC hdc) override;
    void OnMove(int x, int y) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnDestroy() override;

    // Messages of mouse editing (ViewMouse_win.cpp).
    BOOL OnSetCursor(HWND hWnd, UINT nHitTest, UINT nMessage) override;
    void OnLButtonDown(UINT nFlags, POINT point) override;
    void OnMouseMove(UINT nFlags, POINT point) override;
    void OnLButtonUp(UINT nFlags, POINT point) override;
    // The capture taken away in the middle of a drag ends the drag as a release.
    void OnCaptureChanged(HWND hWndNew) override;
    // A drag under way when the picture is replaced (next or previous file, a
    // reopen, a drop) ends without a release's drawing: the band and the frame it
    // moved belong to the picture that went, and the new display draws the
    // record's frame afresh.
    void AbandonDrag();
    // Moves the system pointer to a client point.
    void WarpCursor(int x, int y);

    // Display commands.
    void OnViewInside();   // ID_VIEW_INSIDE
    void OnViewOutside();  // ID_VIEW_OUTSIDE
    void OnViewBkBlack();  // ID_VIEW_BK_BLACK
    void OnUpdateViewBkBlack(CCmdUI* pCmdUI);
    void OnViewBkWhite();  // ID_VIEW_BK_WHITE
    void OnUpdateViewBkWhite(CCmdUI* pCmdUI);
    void OnViewBkFrame();  // ID_VIEW_BK_FRAME
    void OnUpdateViewBkFrame(CCmdUI* pCmdUI);
    void OnViewTopMost();  // 32805
    void OnUpdateViewTopMost(CCmdUI* pCmdUI);
    void OnViewThickFrame();  // 32807
    void OnUpdateViewThickFrame(CCmdUI* pCmdUI);

    // Enabled exactly while a selection exists: inside/outside display, the
    // one-pixel keys and clearing.
    void OnUpdateNeedSelection(CCmdUI* pCmdUI);

    // Keyboard editing (ViewKeys_win.cpp). One handler for the sixteen step
    // commands (ID_MOVE_*, ID_RESIZE_* and their 32-pixel forms): it looks the
    // command up, tests its guard and calls the step operation; nDirection 0 left,
    // 1 right, 2 up, 3 down (for resizing: right edge left/right, bottom edge
    // up/down).
    void OnSelectionStep(UINT nID);
    void MoveSelectionBy1(int nDirection);
    void MoveSelectionBy32(int nDirection);
    void ResizeSelectionBy1(int nDirection);
    void ResizeSelectionBy32(int nDirection);
    void OnEditClearSelection();       // ID_EDIT_CLEAR_SELECTION
    void OnFileEnclosureSuccession();  // ID_FILE_ENCLOSURE_SUCCESSION
    void OnUpdateFileEnclosureSuccession(CCmdUI* pCmdUI);

    // The range dialog, margins and stored selections.
    void OnEditSelectRange();    // ID_EDIT_SELECT_RANGE
    void OnEditRemoveMargins();  // 32801
    void OnUpdateEditRemoveMargins(CCmdUI* pCmdUI);
    void OnRecallSelection(UINT nID);  // ID_RECALL_SELECTION_FIRST..LAST
    void OnStoreSelection(UINT nID);   // ID_STORE_SELECTION_FIRST..LAST

    // Frame drawing. DrawFrame inverts the closed line through m_ptAnchor,
    // (corner.x, anchor.y), m_ptCorner, (anchor.x, corner.y) in hdc's coordinates;
    // lines leave out their end point, so each border pixel is inverted once and
    // drawing twice restores what was there. DrawFrameRect does the same for a
    // rectangle with exclusive right and bottom.
    void DrawFrame(HDC hdc);
    void DrawFrameAt(HDC hdc, POINT ptAnchor, POINT ptCorner);
    void DrawFrameRect(HDC hdc, const RECT& rc);

    // Where InvertFrame and InvertFrameRect draw.
    enum : unsigned { kIntoBitmap = 1, kOnWindow = 2, kBitmapAndWindow = 3 };
    // Inverts the frame of the given inclusive corners into the display bitmap
    // (picture coordinates) and/or on the window (at the current scroll offset).
    // Without a display bitmap only the window is drawn.
    void InvertFrame(POINT ptAnchor, POINT ptCorner, unsigned nWhere = kBitmapAndWindow);
    // The same with a rectangle (right and bottom exclusive).
    void InvertFrameRect(const RECT& rc, unsigned nWhere = kBitmapAndWindow);
    // Takes c as the view's copy of the selection (m_ptAnchor, m_ptCorner).
    void SetCorners(const CSelectionCorners& c);
    // Copies the display bitmap onto the whole window at the current scroll
    // position and validates the window (an auto-scroll step paints at once).
    void CopyBitmapToWindow();

    bool HasDisplayBitmap() const { return m_hDisplayBitmap != nullptr; }
    int GetDisplayMode() const { return m_nDisplayMode; }

    // The device works with a palette of at most 256 colours, so the picture
    // needs a display palette of its own. Virtual so that tests on a true-colour
    // screen can take the palette display's road.
    virtual bool IsPaletteDevice(HDC hdc) const;

    // The background colour for a BkColor value: the face colour (0), black (1),
    // white (2); false for any other value, which paints no background.
    static bool BackgroundColor(int nBkColor, COLORREF& color);

    // Members, in this order.
    HBITMAP m_hDisplayBitmap = nullptr;
    CPalette m_palette;
    CBitmap m_bitmap;
    RECT m_rcDragStart = {0, 0, 0, 0};
    int m_nHitZone = 0;
    HCURSOR m_hCursorCross = nullptr;
    HCURSOR m_hCursorSizeNWSE = nullptr;
    HCURSOR m_hCursorSizeNESW = nullptr;
    HCURSOR m_hCursorSizeWE = nullptr;
    HCURSOR m_hCursorSizeNS = nullptr;
    HCURSOR m_hCursorSizeAll = nullptr;
    BOOL m_bAutoScrolled = FALSE;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    int m_nDisplayMode = -1;  // -1 before the first update, 0 normal, 1 inside, 2 outside
    POINT m_ptButtonDown = {0, 0};
    POINT m_ptCorner = {0, 0};
    POINT m_ptAnchor = {0, 0};
    BOOL m_bDragging = FALSE;

protected:
    CSettings& m_settings;
    IViewHost& m_host;
    IPrompts& m_prompts;

private:
    // The editing commands' registrations (ViewEditing_win.cpp), made by the
    // constructor after the display's own.
    void RegisterEditingCommands();
    // Inside (1) or outside (2) display while its message box is open.
    void ShowPartOnly(int nMode, const char* pszMessage);
    // The main frame into (bTopMost) or out of the top-most band, not moved.
    void ApplyTopMost(bool bTopMost);
    // BkColor 0, 1 or 2, and the background painted again.
    void SetBkColorSetting(int nBkColor);
    // Fits the main frame to the picture on display.
    void FitFrameToPicture();
    // Deletes the display bitmap and palette.
    void FreeDisplay();
    // Records the client size and its place on the screen after a move or size.
    void NoteClientOnScreen();
};
