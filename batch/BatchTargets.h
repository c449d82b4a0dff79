// Before a batch run: the checks of the inputs in their order, the kind's pattern
// text out of the Open filter, and the list of targets.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "batch/BatchOptions.h"
#include "folder/NameList.h"

// What stops a run from starting, in the order of the checks.
enum class EBatchProblem {
    kNone,
    kNoTargetFolder,  // folder mode without a folder
    kBadKind,         // folder mode, and the kind names no entry of the filter
    kNoTargetFiles,   // files mode with an empty list
    kNoSaveFolder,
    kBadSuffix,  // the suffix holds a character a file name cannot
};

// The message box text of a problem; empty for kNone.
const char* BatchProblemMessage(EBatchProblem nProblem);

// The pattern text ("*.bmp;*.png;", "*.*;") of the kind whose description equals
// strKind byte for byte, looking at no more than nEntries pairs of the filter.
// Empty when no description matches.
std::string FindKindPatternText(const std::string& strFilter, const std::string& strKind, size_t nEntries);

// The five checks in order.
EBatchProblem ValidateBatchRequest(const CBatchRequest& request);

// The folder's file names (no folder) that the pattern text accepts, in listing
// order: regular files only, never the program's own temporaries
// (UseOfFolderEntry). Empty when the folder cannot be listed, and *pListed then
// false (true otherwise). A file whose name no path reaches
// (CFolderEntry::nNameProblem) is taken too, so that the run reports it, and its
// place in the list goes into pLost with the problem. The names are kept in one
// block: a run over a huge folder holds little more than the bytes of the names
// it takes.
CNameList BuildTargetList(const std::string& strFolder, const std::string& strPatternText,
                          std::vector<std::pair<size_t, ENameProblem>>* pLost = nullptr, bool* pListed = nullptr);

class CBatchTargets;

// Each output that more than one target writes, with those targets' sources in
// target order; outputs in the order of their first target. Paths compare by the
// platform's key (PlatformPathCompareKey).
struct CSharedOutput {
    std::string strOutput;
    std::vector<std::string> sources;
};
std::vector<CSharedOutput> FindSharedOutputs(const CBatchOptions& options, const CBatchTargets& targets);

// The targets of a run in their order: a folder's names, joined to the folder
// only when a file is taken, or the paths given. Built in full before the first
// file, so outputs written into the target folder never become targets of it.
class CBatchTargets {
public:
    explicit CBatchTargets(const CBatchRequest& request);
    size_t size() const { return m_bFolder ? m_names.size() : m_files.size(); }
    bool empty() const { return size() == 0; }
    std::string operator[](size_t k) const;
    // Why no path reaches target k's file (a name the code page cannot hold, or
    // one that ends in "." or " "); kNone for a name to use.
    ENameProblem NameProblem(size_t k) const;
    // False when the folder of a folder run could not be listed, which leaves it
    // without targets, as an empty one.
    bool Listed() const { return m_bListed; }

private:
    bool m_bFolder;
    std::string m_strFolder;
    CNameList m_names;
    std::vector<std::pair<size_t, ENameProblem>> m_lost;  // ascending
    const std::vector<ENameProblem>& m_fileProblems;
    bool m_bListed = true;
    const std::vector<std::string>& m_files;
};
