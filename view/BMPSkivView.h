// CBMPSkivView: the scrolling view that shows the picture and its selection. The
// shell's first cut only takes the sunken edge away when the setting says so; the
// display, the mouse and the keys come with the view work.
#pragma once
#include "ui/ScrollView.h"

class CBMPSkivDoc;

class CBMPSkivView : public CUiScrollView {
public:
    CBMPSkivView();
    ~CBMPSkivView() override;

    CBMPSkivDoc* GetDocument() const;

    bool PreCreateWindow(CREATESTRUCTA& cs) override;
    void OnDraw(HDC hdc) override;
};
