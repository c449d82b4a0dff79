// Cropping an 8-bit RGB or RGBA PNG file straight into a PNG file, its rows
// decoded on the calling thread while the writer deflates those of the
// rectangle as they arrive, without holding the picture: the cropper's fast
// path. What it writes, and how it fails, is byte for byte what CDib::Load
// followed by CDib::SavePng does for the same rectangle.
#pragma once
#include <cstdint>

#include "core/SafeFile.h"
#include "formats/PngOptions.h"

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
// The file is read to its end and checked as the whole-picture load checks it
// (formats/PngImageDataReader.h), the rows below the rectangle without being
// unfiltered: a damaged file gives 11 however far from the rectangle the damage.
int32_t StreamCropPng(const char* pszInput, const char* pszOutput, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, ETargetFile nTarget = ETargetFile::kReplace);
int32_t StreamCropPng(const char* pszInput, const char* pszOutput, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, const PngOptions& options, ETargetFile nTarget = ETargetFile::kReplace);
