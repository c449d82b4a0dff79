// Names of a batch run's outputs: the suffix template applied to the source name,
// the extension of the chosen format, and the suffix's forbidden characters.
// Double-byte aware (core/Mbcs.h): a trail byte is never taken for "\", ".", "*".
#pragma once
#include <cstdint>
#include <string>

#include "batch/BatchOptions.h"

// The output file name (no folder) before its extension is replaced: the template
// (the suffix when it holds a "*", else "*" + suffix) with every "*" replaced by the
// name up to its first ".", followed by the name from that "." on.
std::string BuildOutputName(const std::string& strSourceName, const std::string& strSuffix);

// ".bmp" or ".png"; null for any other value.
const char* OutputExtension(EBatchFormat nFormat);

// The name with everything from its last "." replaced by the extension, or with the
// extension appended when it has no ".".
std::string ReplaceExtension(const std::string& strName, const char* pszExtension);

// The suffix holds one of the characters \ / : , ; ? < > | .
bool SuffixHasForbiddenCharacter(const std::string& strSuffix);

// folder + separator (PlatformPathSeparator) + name; a folder already ending in the separator (a drive's
// root) gets none added.
std::string BatchJoinPath(const std::string& strFolder, const std::string& strName);

// The text after the path's last separator (the whole path without one); on
// Windows "/" and the ":" of a drive count as well.
std::string BatchFileNamePart(const std::string& strPath);

// The complete output path of a source path: false for an illegal format.
bool BuildOutputPath(const std::string& strSourcePath, const std::string& strSaveFolder, const std::string& strSuffix,
                     EBatchFormat nFormat, std::string& strOutputPath);
