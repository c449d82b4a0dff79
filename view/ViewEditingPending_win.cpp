// Placeholder bodies of the view's editing members, so the program links while
// the mouse and keyboard editing files are being written. The editing work
// deletes this file when its own RegisterEditingCommands and mouse handlers land.
#include "view/BMPSkivView.h"

void CBMPSkivView::RegisterEditingCommands() {}

BOOL CBMPSkivView::OnSetCursor(HWND hWnd, UINT nHitTest, UINT nMessage) {
    return CUiScrollView::OnSetCursor(hWnd, nHitTest, nMessage);
}

void CBMPSkivView::OnLButtonDown(UINT nFlags, POINT point) { CUiScrollView::OnLButtonDown(nFlags, point); }
void CBMPSkivView::OnMouseMove(UINT nFlags, POINT point) { CUiScrollView::OnMouseMove(nFlags, point); }
void CBMPSkivView::OnLButtonUp(UINT nFlags, POINT point) { CUiScrollView::OnLButtonUp(nFlags, point); }
