// A batch run without windows: a log that records every text, caption and stop,
// a host that answers the overwrite question from a queue and can press stop at
// a chosen pump, and folders of small pictures written through the program's
// own BMP writer.
#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "CoreTempDir.h"
#include "batch/BatchRun.h"
#include "batch/BatchSeams.h"
#include "formats/Dib.h"
#include "core/Platform.h"
#include "folder/NameList.h"

namespace skivtest {

inline std::vector<std::string> Names(const CNameList& list) {
    std::vector<std::string> v;
    for (size_t i = 0; i < list.size(); ++i) v.push_back(list[i]);
    return v;
}

class CTestLog : public IBatchLog {
public:
    void AppendLog(const std::string& strText) override {
        m_strText += strText;
        m_texts.push_back(strText);
    }
    bool IsStopped() const override { return m_bStop; }
    void SetStop() override { m_bStop = true; }
    void SetProgress(size_t n, size_t total) override {
        m_captions.push_back(BatchProgressCaption(n, total));
        m_nPumpsInFile = 0;
    }
    void RunOver(size_t nFinished, size_t) override {
        ++m_nRunOver;
        m_nFinished = nFinished;
    }

    std::string m_strText;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_captions;
    // Read by the workers of a run with several.
    std::atomic<bool> m_bStop{false};
    int m_nRunOver = 0;
    size_t m_nFinished = 0;
    int m_nPumpsInFile = 0;  // pumps since the latest caption
};

class CTestHost : public IBatchHost {
public:
    explicit CTestHost(CTestLog& log) : m_log(log) {}

    bool PumpMessages() override {
        ++m_nPumps;
        ++m_log.m_nPumpsInFile;
        if (m_onPump) m_onPump(m_log);
        return !m_bQuit;
    }
    EOverwriteAnswer AskOverwrite(const std::string& strPath) override {
        m_asked.push_back(strPath);
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected overwrite question for " << strPath;
            return EOverwriteAnswer::kNo;
        }
        const EOverwriteAnswer n = m_answers.front();
        m_answers.pop_front();
        return n;
    }
    void ShowIllegalFormat() override { ++m_nIllegal; }
    void BeginWaitCursor() override { ++m_nWaitBegin; }
    void EndWaitCursor() override { ++m_nWaitEnd; }
    bool PathExists(const std::string& strPath) override { return PlatformPathExists(strPath.c_str()); }
    void HideBatchDialog() override { ++m_nHidden; }

    // Presses stop at the first pump of the given file (from 1) after its caption:
    // the pump after its save, so that file ends normally and the next one sees
    // the flag.
    void StopDuringFile(size_t n) {
        m_onPump = [n](CTestLog& log) {
            if (log.m_captions.size() == n && log.m_nPumpsInFile == 1) log.SetStop();
        };
    }

    CTestLog& m_log;
    std::function<void(CTestLog&)> m_onPump;
    std::deque<EOverwriteAnswer> m_answers;
    std::vector<std::string> m_asked;
    bool m_bQuit = false;
    int m_nPumps = 0;
    int m_nIllegal = 0;
    int m_nWaitBegin = 0;
    int m_nWaitEnd = 0;
    int m_nHidden = 0;
};

// A temporary folder's paths written with the platform's separator, as the batch
// run joins them, and without the trailing one.
class CBatchDir {
public:
    CBatchDir() {
        m_strRoot = m_dir.Dir();
        for (char& c : m_strRoot)
            if (c == '/' || c == '\\') c = PlatformPathSeparator();
        m_strRoot.pop_back();
    }
    bool Ok() const { return m_dir.Ok(); }
    const std::string& Root() const { return m_strRoot; }
    std::string Path(const std::string& strRel) const { return m_strRoot + PlatformPathSeparator() + strRel; }
    std::string Folder(const std::string& strName) const {
        const std::string s = Path(strName);
        MakeFolder(s);
        return s;
    }

private:
    CTempDir m_dir;
    std::string m_strRoot;
};

inline std::string Join(const std::string& strFolder, const std::string& strName) {
    return strFolder + PlatformPathSeparator() + strName;
}

// A 24-bit picture, pixel (x, y) grey (x + 3y + seed) & 0xFF, saved as BMP.
inline void MakeGradient(CDib& dib, int32_t w, int32_t h, int nSeed = 0, int32_t nBits = 24) {
    MakeDib(dib, nBits, w, h);
    const uint32_t nMax = nBits >= 24 ? 256u : (1u << nBits);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) SetValue(dib, x, y, static_cast<uint32_t>(x + 3 * y + nSeed) % nMax);
}

inline bool WriteGradientBmp(const std::string& strPath, int32_t w, int32_t h, int nSeed = 0, int32_t nBits = 24) {
    CDib dib;
    MakeGradient(dib, w, h, nSeed, nBits);
    return dib.SaveBmp(strPath.c_str(), 0, 0, w, h) == kDibOk;
}

inline std::vector<uint8_t> FileBytes(const std::string& strPath) {
    std::vector<uint8_t> data;
    ReadWholeFile(strPath, data);
    return data;
}

}  // namespace skivtest
