// The Open dialog's filter text: entries of a description and a pattern list, each
// field followed by "|", the whole closed by a further "|". Built from the built-in
// types and the loaded plug-ins' types; folder navigation and the batch run read
// the pattern list of one entry back out of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One file type of a loaded plug-in, in the host's order.
struct CPluginFileType {
    std::string strDescription;  // such as "JPEG"
    std::string strPattern;      // such as "*.jpg", possibly several joined by ";"
};

class CSusiePlugin;

// The file types of the loaded plug-ins, plug-in by plug-in in list order and each
// plug-in's types in its own order: the order of the Open filter's entries. An
// empty slot is passed over.
std::vector<CPluginFileType> PluginFileTypes(const CSusiePlugin* const* apPlugins, int nPlugins);

// The whole filter text for the given plug-in types (none: the built-in entries only).
std::string BuildOpenFilter(const std::vector<CPluginFileType>& types);

// Number (from 1) of the last entry, "all files", for nTypes plug-in types.
int32_t AllFilesFilterIndex(size_t nTypes);

// The stored Open-dialog entry to preselect: an index past the all-files entry
// (plug-ins were removed since) or below 1 (a damaged setting) becomes 1.
int32_t ClampLoadFilterIndex(int32_t nIndex, size_t nTypes);

// The pattern list of entry nIndex (from 1) followed by ";", such as "*.bmp;" or
// "*.*;". An index past the last entry, or below 1, gives ";", which no name matches.
std::string FilterPatternText(const std::string& strFilter, int32_t nIndex);

// Descriptions and pattern lists of the filter text, in order, for dialogs that
// take the pairs apart.
std::vector<CPluginFileType> SplitFilter(const std::string& strFilter);
