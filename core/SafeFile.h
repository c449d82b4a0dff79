// CSafeFileWriter: writes a file so that a failure never costs the old one. The
// bytes go into a temporary file beside the target; only a complete write that
// closed cleanly is moved over the target, in one step.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// What the final step of a save does with a file it finds at the target.
enum class ETargetFile {
    kReplace,  // the new file takes its place
    // It stays, whenever it came: the answer was not to replace a file there,
    // also one that another program saves between the look and the move.
    kKeep,
};

class CSafeFileWriter {
public:
    CSafeFileWriter() = default;
    ~CSafeFileWriter() { Abandon(); }
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

    // Creates the temporary file in the target's folder. False when it cannot be
    // created, or when the target exists but may not be replaced (callers report
    // both as "cannot open"); with ETargetFile::kKeep also when anything is there
    // (TargetTaken).
    bool Open(const char* pszTarget, ETargetFile nTarget = ETargetFile::kReplace);
    // The temporary file's stream, for writers that need one (libpng); null when
    // not open. Its errors are noticed at Commit through ferror.
    FILE* Stream() const { return m_pFile; }
    // Writes all n bytes or reports false; once false, Commit fails too.
    bool Write(const void* pData, size_t n);
    // Closes the temporary file and moves it over the target. False on any write,
    // close or replace failure; the target is then untouched and no temporary left.
    // With ETargetFile::kKeep the move never replaces a file: one that came
    // meanwhile makes it false too, and TargetTaken true.
    bool Commit();
    // The last Open or Commit failed only because a file stands at the target and
    // was to be kept.
    bool TargetTaken() const { return m_bTargetTaken; }
    // Drops the temporary file; the target stays as it was.
    void Abandon();

    const std::string& TempPath() const { return m_strTemp; }

    // The name of a temporary: "~skv", the process id and a number counted up in
    // the process (eight hexadecimal digits each), ".tmp". No other process running
    // makes the same name, and a name left by an ended process is passed over.
    static std::string TemporaryName(unsigned long nProcessId, unsigned nNumber);
    // The name is one this writer makes, or one an earlier version made ("~skv",
    // hexadecimal digits, ".tmp", in any letter case): a leftover of a process that
    // was killed, never a picture to work on.
    static bool IsTemporaryName(const std::string& strName);

    // The folder part of an ANSI (double-byte aware) path, with its trailing
    // separator; empty when the path names no folder.
    static std::string FolderOf(const char* pszPath);

private:
    FILE* m_pFile = nullptr;
    bool m_bFailed = false;
    bool m_bTargetTaken = false;
    ETargetFile m_nTarget = ETargetFile::kReplace;
    std::string m_strTemp;
    std::string m_strTarget;
};
