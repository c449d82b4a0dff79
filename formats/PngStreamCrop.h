// Cropping an 8-bit RGB or RGBA PNG file straight into a PNG file, row by row on
// a reader thread and the encoder's, without holding the picture: the cropper's
// fast path. What it
// writes is byte for byte what CDib::Load followed by CDib::SavePng writes for
// the same rectangle.
#pragma once
#include <cstdint>

#include "core/SafeFile.h"

// StreamCropPng's answer when the file is not one it takes, or when only the
// whole-picture path can tell the outcome for sure: nothing has been written and
// the caller crops the usual way.
constexpr int32_t kStreamCropNotApplicable = -1;

// Crops [left, right) x [top, bottom) of the PNG file pszInput into the PNG file
// pszOutput, the rectangle clipped to the picture as SavePng clips it. Takes only
// a plain PNG (signature at the start of the file) of 8-bit RGB or RGBA, not
// interlaced; everything else gives kStreamCropNotApplicable. Otherwise returns a
// result code; on failure no output file is left and an existing one is kept.
// nTarget as for CDib::SavePng: kDibTargetTaken when a file to keep is there.
//
// The reader stops at the rectangle's bottom row: data after it is not read, so
// a file damaged only below the rectangle is cropped where the whole-picture path
// would report it broken.
int32_t StreamCropPng(const char* pszInput, const char* pszOutput, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, ETargetFile nTarget = ETargetFile::kReplace);
