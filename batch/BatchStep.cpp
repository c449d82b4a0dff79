#include "batch/BatchStep.h"

#include <cstdio>

#include "batch/BatchOutputName.h"
#include "batch/BatchTargets.h"
#include "formats/Dib.h"
#include "formats/PngStreamCrop.h"
#include "formats/PngOptions.h"

const char kBatchIllegalFormat[] = "Illegal save file type.";

namespace {

std::string Format(const char* pszFormat, const char* pszText) {
    std::string s = pszFormat;
    const size_t at = s.find("%s");
    return s.replace(at, 2, pszText);
}

// The pixel comparison's mode and the text naming what it compared. A region
// other than 0 and 1 (a damaged setting, or the dialog's "neither button") is read
// as the ring: mode 0 would compare the inside of the selection, which is no
// condition anyone can set.
int32_t CompareMode(int32_t nImageRegion) { return nImageRegion == 1 ? 2 : 1; }
const char* RegionText(int32_t nImageRegion) { return nImageRegion == 1 ? "選択範囲外" : "選択範囲の周囲1ドット分"; }

// The rectangle alone, into a PNG, with nothing to ask: reading and writing
// overlap, and the picture is never held whole.
bool MayStream(const CBatchOptions& options, bool bRequiredValues, const CBatchRunState& state, IBatchHost& host,
               const std::string& strOutput) {
    if (options.nCropPath == EBatchCropPath::kWholePicture) return false;
    if (options.nFormat != EBatchFormat::kPng || options.bExcludeMargins || bRequiredValues || options.bDryRun)
        return false;
    // The question comes after a load that worked and before anything is written.
    return state.bOverwriteAll || !host.PathExists(strOutput);
}

// What the PNG code is told: the run's processors.
PngOptions PngOptionsOf(const CBatchOptions& options) {
    PngOptions png;
    png.pPool = options.pProcessors;
    return png;
}

// The output's name, before anything is asked or written.
void LogOutput(IBatchLog& log, const std::string& strOutput) { log.AppendLog(Format("-->%s\r\n", strOutput.c_str())); }

struct CWaitCursor {
    explicit CWaitCursor(IBatchHost& host) : m_host(host) { m_host.BeginWaitCursor(); }
    ~CWaitCursor() { m_host.EndWaitCursor(); }
    IBatchHost& m_host;
};

}  // namespace

void LogBatchStopped(IBatchLog& log) { log.AppendLog("中断しました\r\n"); }

std::string BatchProgressCaption(size_t n, size_t total) {
    char sz[96];
    std::snprintf(sz, sizeof sz, "バッチ処理 - 実行(%d/%d)", static_cast<int>(n), static_cast<int>(total));
    return sz;
}

bool BatchOutcomeIsFailure(const CBatchStepResult& step) {
    // Nothing to save in the file (nothing left inside its margins, or the
    // rectangle outside it, which the save reports) counts as a failure both ways.
    if (step.nOutcome == EBatchOutcome::kSaveFailed || step.nOutcome == EBatchOutcome::kNoPart ||
        step.nOutcome == EBatchOutcome::kNameLost)
        return true;
    return step.nOutcome == EBatchOutcome::kLoadFailed && step.nResult != kDibColorMismatch &&
           step.nResult != kDibSizeMismatch;
}

CBatchStepResult ProcessBatchFile(const CBatchOptions& options, const std::string& strSourcePath, IBatchLog& log,
                                  IBatchHost& host, CBatchRunState& state) {
    CBatchStepResult result;
    auto finish = [&result](bool bGoOn, EBatchOutcome nOutcome, int32_t nCode = 0) {
        result.bGoOn = bGoOn;
        result.nOutcome = nOutcome;
        result.nResult = nCode;
        return result;
    };
    // A save's end, streamed or not: its outcome in the log and the count, then
    // the pump that may end the run.
    auto saved = [&](int32_t nSave) {
        if (nSave == 0) {
            log.AppendLog("...OK\r\n");
            ++state.nSaved;
            result.nOutcome = EBatchOutcome::kSaved;
        } else {
            log.AppendLog(Format("...%s\r\n", CDib::ErrorMessage(nSave)));
            result.nOutcome = EBatchOutcome::kSaveFailed;
            result.nResult = nSave;
        }
        result.bGoOn = host.PumpMessages();
        result.bQuit = !result.bGoOn;
        return result;
    };

    std::string strOutput;
    if (!BuildOutputPath(strSourcePath, options.strSaveFolder, options.strSuffix, options.nFormat, strOutput)) {
        host.ShowIllegalFormat();
        return finish(false, EBatchOutcome::kIllegalFormat);
    }
    log.AppendLog(strSourcePath);

    // The step's own picture, released whatever the outcome.
    CDib dib;
    const CDib* pPicture = options.pPicture;
    const CBatchConditions& cond = options.conditions;
    const bool bColor = cond.bConditions && cond.bColorEqual && pPicture != nullptr;
    const bool bSize = cond.bConditions && cond.bSizeEqual && pPicture != nullptr;
    const int32_t nBitCount = bColor ? static_cast<int32_t>(pPicture->BitCount()) : -1;
    const int32_t nWidth = bSize ? pPicture->Width() : -1;
    const int32_t nHeight = bSize ? pPicture->Height() : -1;
    host.OnLoad(strSourcePath);
    // An output that another program saves after the look below is replaced only
    // when the run replaces existing outputs unasked; any other answer would have
    // kept it (never), or was never asked for it (ask, the dialog).
    ETargetFile nTarget = state.bOverwriteAll || host.ReplacesUnasked() ? ETargetFile::kReplace : ETargetFile::kKeep;
    if (MayStream(options, bColor || bSize, state, host, strOutput)) {
        const CRect& rc = options.rcSelection;
        // Whatever it does not save, a file to keep among it, goes the whole
        // picture's way, which looks again and asks.
        if (StreamCropPng(strSourcePath.c_str(), strOutput.c_str(), rc.left, rc.top, rc.right, rc.bottom,
                          PngOptionsOf(options), nTarget) == kDibOk) {
            LogOutput(log, strOutput);
            result.bStreamed = true;
            return saved(kDibOk);
        }
    }
    const int32_t nLoad = dib.Load(strSourcePath.c_str(), nBitCount, nWidth, nHeight);
    if (nLoad != 0) {
        log.AppendLog(Format("\r\n...%s\r\n", CDib::ErrorMessage(nLoad)));
        return finish(true, EBatchOutcome::kLoadFailed, nLoad);
    }

    const CRect& rcSel = options.rcSelection;
    if (bColor && bSize && cond.bImageEqual) {
        int32_t nSame;
        {
            CWaitCursor wait(host);
            nSame = dib.CompareSurroundings(*pPicture, rcSel.left, rcSel.top, rcSel.right, rcSel.bottom,
                                            CompareMode(cond.nImageRegion), cond.nTolerance);
        }
        if (nSame == 0) {
            log.AppendLog(Format("\r\n...%sのイメージに違いがありました\r\n", RegionText(cond.nImageRegion)));
            return finish(true, EBatchOutcome::kImageDiffers);
        }
    }

    CRect rc = rcSel;
    if (options.bExcludeMargins && dib.FindMargins(rc, options.nColorPoint, options.nMarginTolerance) == 0) {
        log.AppendLog("\r\n...選択できる部分がありません\r\n");
        return finish(true, EBatchOutcome::kNoPart);
    }

    LogOutput(log, strOutput);
    if (rc != rcSel) {
        CRect a;
        a.IntersectRect(rcSel, CRect(0, 0, dib.Width(), dib.Height()));
        char sz[160];
        std::snprintf(sz, sizeof sz, "...余白を除外します(%d x %d -> %d x %d)\r\n", static_cast<int>(a.Width()),
                      static_cast<int>(a.Height()), static_cast<int>(rc.Width()), static_cast<int>(rc.Height()));
        log.AppendLog(sz);
    }

    if (!state.bOverwriteAll && host.PathExists(strOutput)) {
        switch (host.AskOverwrite(strOutput)) {
        case EOverwriteAnswer::kYes: nTarget = ETargetFile::kReplace; break;
        case EOverwriteAnswer::kCancel: LogBatchStopped(log); return finish(false, EBatchOutcome::kCancelled);
        case EOverwriteAnswer::kAll:
            state.bOverwriteAll = true;
            nTarget = ETargetFile::kReplace;
            break;
        default:
            // No, and also whatever else a failed question returns: an existing
            // file is only ever written on a yes.
            log.AppendLog("...Skip\r\n");
            return finish(true, EBatchOutcome::kSkipped);
        }
    }

    int32_t nSave = 0;
    if (!options.bDryRun) {
        nSave =
            options.nFormat == EBatchFormat::kBmp
                ? dib.SaveBmp(strOutput.c_str(), rc.left, rc.top, rc.right, rc.bottom, nTarget)
                : dib.SavePng(strOutput.c_str(), rc.left, rc.top, rc.right, rc.bottom, PngOptionsOf(options), nTarget);
    }
    // The file another program saved meanwhile stays: the skip it would have been
    // had it come a moment sooner.
    if (nSave == kDibTargetTaken) {
        log.AppendLog("...Skip\r\n");
        return finish(true, EBatchOutcome::kSkipped);
    }
    return saved(nSave);
}

CBatchStepResult ProcessBatchTarget(const CBatchOptions& options, const CBatchTargets& targets, size_t k,
                                    IBatchLog& log, IBatchHost& host, CBatchRunState& state) {
    const std::string strSource = targets[k];
    const ENameProblem nProblem = targets.NameProblem(k);
    if (nProblem == ENameProblem::kNone) return ProcessBatchFile(options, strSource, log, host, state);
    // As a load that fails: the file goes by the name it came with, which opens
    // nothing or another file, and is never opened.
    log.AppendLog(strSource);
    log.AppendLog(Format("\r\n...%s\r\n", NameProblemMessage(nProblem)));
    CBatchStepResult result;
    result.nOutcome = EBatchOutcome::kNameLost;
    return result;
}
