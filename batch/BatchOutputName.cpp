#include "batch/BatchOutputName.h"

#include "core/Mbcs.h"
#include "core/Platform.h"
#include "folder/FolderNavigation.h"

std::string BuildOutputName(const std::string& strSourceName, const std::string& strSuffix) {
    const size_t dot = MbcsFind(strSourceName, '.');
    const std::string base = dot == std::string::npos ? strSourceName : strSourceName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : strSourceName.substr(dot);
    const std::string templ = MbcsFind(strSuffix, '*') == std::string::npos ? "*" + strSuffix : strSuffix;
    std::string name;
    size_t from = 0;
    for (size_t star = MbcsFind(templ, '*'); star != std::string::npos; star = MbcsFind(templ, '*', from)) {
        name.append(templ, from, star - from);
        name += base;
        from = star + 1;
    }
    name.append(templ, from, std::string::npos);
    return name + extension;
}

const char* OutputExtension(EBatchFormat nFormat) {
    if (nFormat == EBatchFormat::kBmp) return ".bmp";
    if (nFormat == EBatchFormat::kPng) return ".png";
    return nullptr;
}

std::string ReplaceExtension(const std::string& strName, const char* pszExtension) {
    const size_t dot = MbcsReverseFind(strName, '.');
    return (dot == std::string::npos ? strName : strName.substr(0, dot)) + pszExtension;
}

bool SuffixHasForbiddenCharacter(const std::string& strSuffix) {
    for (const char ch : std::string("\\/:,;?<>|"))
        if (MbcsFind(strSuffix, ch) != std::string::npos) return true;
    return false;
}

std::string BatchJoinPath(const std::string& strFolder, const std::string& strName) {
    return JoinFolderPath(strFolder, strName, PlatformPathSeparator());
}

std::string BatchFileNamePart(const std::string& strPath) {
    // Windows also takes "/" between folders and "C:" before a name; neither can
    // be part of a file name there, and a path typed on the command line has them.
    const char sep = PlatformPathSeparator();
    const char* const pszSeparators = sep == '\\' ? "\\/:" : "/";
    size_t start = 0;
    for (const char* p = pszSeparators; *p; ++p) {
        const size_t pos = MbcsReverseFind(strPath, *p);
        if (pos != std::string::npos && pos + 1 > start) start = pos + 1;
    }
    return strPath.substr(start);
}

bool BuildOutputPath(const std::string& strSourcePath, const std::string& strSaveFolder, const std::string& strSuffix,
                     EBatchFormat nFormat, std::string& strOutputPath) {
    const char* pszExtension = OutputExtension(nFormat);
    if (pszExtension == nullptr) return false;
    // The name is replaced, not the joined path: the separator and the forbidden
    // characters keep a "." of the save folder out of the name.
    const std::string name = BuildOutputName(BatchFileNamePart(strSourcePath), strSuffix);
    strOutputPath = BatchJoinPath(strSaveFolder, ReplaceExtension(name, pszExtension));
    return true;
}
