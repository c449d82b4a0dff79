// Fitting the main window to a newly shown picture, and the view's scroll sizes:
// pure arithmetic on the sizes the platform reports (screen, scroll bars, the
// frame's restored rectangle and the view's client area).
#pragma once
#include <cstdint>

#include "core/Rect.h"

constexpr int32_t kMinFrameWidth = 430;

struct CWindowFitInput {
    int32_t nImageWidth = 0;
    int32_t nImageHeight = 0;
    CRect rcRestoredFrame;     // the frame's normal (restored) rectangle, screen coordinates
    int32_t nClientWidth = 0;  // the view's client area, measured with no scroll bars
    int32_t nClientHeight = 0;
    int32_t nScreenWidth = 0;
    int32_t nScreenHeight = 0;
    int32_t nHScrollHeight = 0;  // height of a horizontal scroll bar
    int32_t nVScrollWidth = 0;   // width of a vertical scroll bar
};

struct CWindowFit {
    int32_t x = 0;
    int32_t y = 0;
    int32_t cx = 0;
    int32_t cy = 0;
};

// The frame's restored rectangle as WINDOWPLACEMENT gives it is in workspace
// coordinates, whose origin is the top-left of the monitor's work area; the fit
// and SetWindowPos work in screen coordinates. A task bar at the top or the left
// puts the two origins apart by its size. rcWorkArea and rcMonitor are the
// monitor's work area and whole area in screen coordinates.
CRect WorkspaceToScreen(const CRect& rcWorkspace, const CRect& rcWorkArea, const CRect& rcMonitor);

// The frame's new position and size: as large as the picture plus the frame's
// own borders, kept on the screen (room for a scroll bar where the picture does
// not fit), and never narrower than kMinFrameWidth.
CWindowFit FitFrameToPicture(const CWindowFitInput& in);

struct CScrollSize {
    int32_t cx = 0;
    int32_t cy = 0;
};
// The picture's size, or 100 x 100 while no picture is open.
CScrollSize ViewScrollSize(bool bPictureEmpty, int32_t nImageWidth, int32_t nImageHeight);
