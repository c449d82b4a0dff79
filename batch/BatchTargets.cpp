/*
 * Turns a batch request into the ordered list of files to process and checks it beforehand. A
 * request names either a folder plus a pattern text, listed once when CBatchTargets is
 * constructed, or explicit files; afterwards both are read by the same index. Names that no path
 * reaches stay in the list, with their problem kept beside them by index, so that
 * ProcessBatchTarget can report them as failures. FindSharedOutputs walks the finished list for
 * targets that would write the same output.
 */
#include "batch/BatchTargets.h"

#include <algorithm>

#include "core/Platform.h"

#include "batch/BatchOutputName.h"
#include "folder/FolderNavigation.h"
#include "folder/OpenFilter.h"

const char* BatchProblemMessage(EBatchProblem nProblem) {
    switch (nProblem) {
    case EBatchProblem::kNone: return "";
    case EBatchProblem::kNoTargetFolder: return "ターゲットディレクトリを指定してください";
    case EBatchProblem::kBadKind: return "種類の選択名が間違っています";
    case EBatchProblem::kNoTargetFiles: return "ターゲットファイルを指定してください";
    case EBatchProblem::kNoSaveFolder: return "保存先ディレクトリを指定してください";
    case EBatchProblem::kBadSuffix:
        return "「保存ファイル名に付加する文字列」に、\nファイル名として無効な文字が含まれています";
    }
    return "";
}

// The first matching description wins. The appended ";" keeps a found kind from ever being empty,
// so an empty result means no match among the first nEntries pairs.
std::string FindKindPatternText(const std::string& strFilter, const std::string& strKind, size_t nEntries) {
    const std::vector<CPluginFileType> pairs = SplitFilter(strFilter);
    for (size_t i = 0; i < nEntries && i < pairs.size(); ++i)
        if (pairs[i].strDescription == strKind) return pairs[i].strPattern + ";";
    return std::string();
}

// Only the first problem found is returned, and the target is checked before the save folder and
// suffix. The folder is not opened here.
EBatchProblem ValidateBatchRequest(const CBatchRequest& request) {
    if (request.bFolderMode) {
        if (request.strTargetFolder.empty()) return EBatchProblem::kNoTargetFolder;
        if (request.strPatternText.empty()) return EBatchProblem::kBadKind;
    } else if (request.files.empty()) {
        return EBatchProblem::kNoTargetFiles;
    }
    if (request.options.strSaveFolder.empty()) return EBatchProblem::kNoSaveFolder;
    if (SuffixHasForbiddenCharacter(request.options.strSuffix)) return EBatchProblem::kBadSuffix;
    return EBatchProblem::kNone;
}

CNameList BuildTargetList(const std::string& strFolder, const std::string& strPatternText,
                          std::vector<std::pair<size_t, ENameProblem>>* pLost, bool* pListed) {
    CNameList names;
    const bool bListed = VisitFolder(strFolder, [&](const CFolderEntry& e) {
        const FolderEntryUse use = UseOfFolderEntry(e);
        if (use == FolderEntryUse::kSkip || !PatternTextAccepts(strPatternText, e.strName)) return;
        // Taken before Add, names.size() is the index this name is about to get: a lost third name
        // is recorded as 2. The indexes therefore ascend, which NameProblem's binary search needs.
        if (use == FolderEntryUse::kNameLost && pLost) pLost->emplace_back(names.size(), e.nNameProblem);
        names.Add(e.strName);
    });
    names.Trim();
    if (pListed) *pListed = bListed;
    return names;
}

CBatchTargets::CBatchTargets(const CBatchRequest& request)
    : m_bFolder(request.bFolderMode),
      m_strFolder(request.strTargetFolder),
      m_fileProblems(request.fileProblems),
      m_files(request.files) {
    if (m_bFolder) m_names = BuildTargetList(m_strFolder, request.strPatternText, &m_lost, &m_bListed);
}

ENameProblem CBatchTargets::NameProblem(size_t k) const {
    // The problem list may be shorter than the file list; files beyond its end have no problem.
    if (!m_bFolder) return k < m_fileProblems.size() ? m_fileProblems[k] : ENameProblem::kNone;
    const auto it = std::lower_bound(m_lost.begin(), m_lost.end(), k,
                                     [](const std::pair<size_t, ENameProblem>& a, size_t n) { return a.first < n; });
    // The search stops at the first index not below k, so it must still be compared: with 2 and 5
    // lost, k = 3 lands on 5 and gives kNone.
    return it != m_lost.end() && it->first == k ? it->second : ENameProblem::kNone;
}

std::string CBatchTargets::operator[](size_t k) const {
    return m_bFolder ? BatchJoinPath(m_strFolder, m_names[k]) : m_files[k];
}

std::vector<CSharedOutput> FindSharedOutputs(const CBatchOptions& options, const CBatchTargets& targets) {
    // (key of the output, target), sorted: the targets of one output stand together.
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(targets.size());
    for (size_t k = 0; k < targets.size(); ++k) {
        std::string strOutput;
        if (BuildOutputPath(targets[k], options.strSaveFolder, options.strSuffix, options.nFormat, strOutput))
            keys.emplace_back(PlatformPathCompareKey(strOutput), k);
    }
    // Equal keys are ordered by target index, so each group starts with its earliest target.
    std::sort(keys.begin(), keys.end());
    std::vector<std::pair<size_t, CSharedOutput>> shared;  // first target, output
    for (size_t i = 0; i < keys.size();) {
        size_t j = i;
        while (j < keys.size() && keys[j].first == keys[i].first) ++j;
        if (j - i > 1) {
            CSharedOutput out;
            // The path is built again because the key serves only for comparison.
            BuildOutputPath(targets[keys[i].second], options.strSaveFolder, options.strSuffix, options.nFormat,
                            out.strOutput);
            for (size_t m = i; m < j; ++m) out.sources.push_back(targets[keys[m].second]);
            shared.emplace_back(keys[i].second, std::move(out));
        }
        i = j;
    }
    // Groups stand in key order until here; this puts them in order of their first target.
    std::sort(shared.begin(), shared.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CSharedOutput> result;
    for (auto& s : shared) result.push_back(std::move(s.second));
    return result;
}
