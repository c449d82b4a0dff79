#include "view/BMPSkivView.h"

#include "app/BMPSkivApp.h"
#include "doc/BMPSkivDoc.h"

CBMPSkivView::CBMPSkivView() = default;
CBMPSkivView::~CBMPSkivView() = default;

CBMPSkivDoc* CBMPSkivView::GetDocument() const {
    return dynamic_cast<CBMPSkivDoc*>(CUiScrollView::GetDocument());
}

bool CBMPSkivView::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!CUiScrollView::PreCreateWindow(cs)) return false;
    CBMPSkivApp* pApp = GetSkivApp();
    if (pApp && !pApp->m_bThickFrame) cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return true;
}

void CBMPSkivView::OnDraw(HDC) {}
