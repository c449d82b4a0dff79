#include "batch/BatchTargets.h"

#include "batch/BatchOutputName.h"
#include "folder/FolderNavigation.h"
#include "folder/OpenFilter.h"

const char kBatchNoTargetFolder[] = "ターゲットディレクトリを指定してください";
const char kBatchBadKind[] = "種類の選択名が間違っています";
const char kBatchNoTargetFiles[] = "ターゲットファイルを指定してください";
const char kBatchNoSaveFolder[] = "保存先ディレクトリを指定してください";
const char kBatchBadSuffix[] = "「保存ファイル名に付加する文字列」に、\nファイル名として無効な文字が含まれています";

bool FindKindPatternText(const std::string& strFilter, const std::string& strKind, size_t nEntries,
                         std::string& strPatternText) {
    const std::vector<CPluginFileType> pairs = SplitFilter(strFilter);
    for (size_t i = 0; i < nEntries && i < pairs.size(); ++i) {
        if (pairs[i].strDescription == strKind) {
            strPatternText = pairs[i].strPattern + ";";
            return true;
        }
    }
    return false;
}

const char* ValidateBatchRequest(const CBatchRequest& request, std::string& strPatternText) {
    if (request.bFolderMode) {
        if (request.strTargetFolder.empty()) return kBatchNoTargetFolder;
        if (!FindKindPatternText(request.strFilter, request.strKind, request.nKindEntries, strPatternText))
            return kBatchBadKind;
    } else if (request.files.empty()) {
        return kBatchNoTargetFiles;
    }
    if (request.options.strSaveFolder.empty()) return kBatchNoSaveFolder;
    if (SuffixHasForbiddenCharacter(request.options.strSuffix)) return kBatchBadSuffix;
    return nullptr;
}

CNameList BuildTargetList(const std::string& strFolder, const std::string& strPatternText) {
    CNameList names;
    VisitFolder(strFolder, [&](const std::string& strName, bool bFolder) {
        if (!bFolder && PatternTextAccepts(strPatternText, strName)) names.Add(strName);
    });
    names.Trim();
    return names;
}
