// A picture that was read but cannot be made ready for the screen (the platform
// refused its display bitmap). Nothing of it may stay behind: no selection that
// would be drawn or saved, no picture that Save or the batch would write unseen.
#pragma once

#include "core/Dib.h"
#include "document/SelectionRecord.h"

extern const char kBitmapFailed[];  // "ビットマップを作成できませんでした"

// After kBitmapFailed was shown: the selection goes and the picture is freed, so
// the document is empty; the caller then titles it kUntitled and puts the idle
// text back on the status line.
void DropUndisplayablePicture(CSelectionRecord& record, CDibCore& picture);
