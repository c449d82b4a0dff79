// What the view needs from the frame around it: the status line, a chance for
// waiting messages to run (so that a notice paints before a long computation),
// the place of the view on the screen (the frame brings the idle text back when
// the pointer leaves it) and the word that the stored selections changed (the
// frame lists them in its menus). The main frame implements it.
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
    // Lets the messages that are queued already run.
    virtual void RunPendingMessages() = 0;
};
