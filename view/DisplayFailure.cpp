/*
 * Pairs the failure message with the cleanup that empties the document.
 */
#include "view/DisplayFailure.h"

const char kBitmapFailed[] = "ビットマップを作成できませんでした";

void DropUndisplayablePicture(CSelectionRecord& record, CDibCore& picture) {
    record.ClearSelection();
    picture.Free();
}
