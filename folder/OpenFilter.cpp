/*
 * Builds the Open dialog's filter string and takes it apart again. BuildOpenFilter writes the
 * entries in a fixed order: all pictures, BMP, PNG, the plug-in types, all files.
 * AllFilesFilterIndex counts on that order, and FilterPatternText finds its entry through
 * SplitFilter, so a change to the layout must reach them too.
 */
#include "folder/OpenFilter.h"

#include "core/Mbcs.h"
#include "formats/SusiePlugin.h"

std::string BuildOpenFilter(const std::vector<CPluginFileType>& types) {
    std::string s = "すべての画像ファイル|*.bmp;*.png";
    for (const CPluginFileType& t : types) s += ";" + t.strPattern;
    s += "|(*.bmp) BMP|*.bmp|(*.png) PNG|*.png|";
    for (const CPluginFileType& t : types) s += "(" + t.strPattern + ") " + t.strDescription + "|" + t.strPattern + "|";
    s += "(*.*) すべてのファイル|*.*||";
    return s;
}

// Three entries stand before the plug-in types and one after, so two types give 6.
int32_t AllFilesFilterIndex(size_t nTypes) { return static_cast<int32_t>(4 + nTypes); }

int32_t ClampLoadFilterIndex(int32_t nIndex, size_t nTypes) {
    if (nIndex < 1 || nIndex > AllFilesFilterIndex(nTypes)) return 1;
    return nIndex;
}

std::vector<CPluginFileType> SplitFilter(const std::string& strFilter) {
    std::vector<CPluginFileType> entries;
    size_t pos = 0;
    for (;;) {
        const size_t bar1 = MbcsFind(strFilter, '|', pos);
        // The closing bar stands where a description would start, so bar1 equals pos; an empty
        // description ends the list the same way.
        if (bar1 == std::string::npos || bar1 == pos) break;  // the closing "|"
        const size_t bar2 = MbcsFind(strFilter, '|', bar1 + 1);
        if (bar2 == std::string::npos) break;
        entries.push_back({strFilter.substr(pos, bar1 - pos), strFilter.substr(bar1 + 1, bar2 - bar1 - 1)});
        pos = bar2 + 1;
    }
    return entries;
}

std::string FilterPatternText(const std::string& strFilter, int32_t nIndex) {
    if (nIndex < 1) return ";";
    const std::vector<CPluginFileType> entries = SplitFilter(strFilter);
    if (static_cast<size_t>(nIndex) > entries.size()) return ";";
    // The added ";" ends the last pattern too, so a key such as ".jp;" cannot match inside
    // "*.jpg;".
    return entries[nIndex - 1].strPattern + ";";
}

std::vector<CPluginFileType> PluginFileTypes(const CSusiePlugin* const* apPlugins, int nPlugins) {
    std::vector<CPluginFileType> types;
    for (int i = 0; apPlugins && i < nPlugins; ++i) {
        const CSusiePlugin* pPlugin = apPlugins[i];
        if (!pPlugin) continue;
        for (int k = 0; k < pPlugin->m_nTypeCount; ++k)
            types.push_back({pPlugin->GetTypeDescription(k), pPlugin->GetTypePattern(k)});
    }
    return types;
}
