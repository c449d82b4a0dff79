// What the view needs from the frame around it: the status line with its chance
// to paint (IStatusSink), the place of the view on the screen (the frame brings
// the idle text back when the pointer leaves it) and the word that the stored
// selections changed (the frame lists them in its menus). The main frame
// implements it.
#pragma once
#include "core/Rect.h"
#include "document/StatusSink.h"

class IViewHost : public IStatusSink {
public:
    // The view's client area in screen coordinates, right and bottom exclusive;
    // empty before the view shows a picture.
    virtual void NoteViewOnScreen(const CRect& rcScreen) = 0;
    // The stored selections of the settings changed.
    virtual void StoredSelectionsChanged() = 0;
};
