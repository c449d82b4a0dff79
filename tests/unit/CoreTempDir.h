// A fresh temporary folder per test, removed with everything in it afterwards, and
// small file helpers. Narrow (ANSI) paths only, as the program uses them.
#pragma once
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace skivtest {

inline bool MakeFolder(const std::string& strPath) {
#ifdef _WIN32
    return _mkdir(strPath.c_str()) == 0;
#else
    return mkdir(strPath.c_str(), 0700) == 0;
#endif
}

inline bool RemoveFolder(const std::string& strPath) {
#ifdef _WIN32
    return _rmdir(strPath.c_str()) == 0;
#else
    return rmdir(strPath.c_str()) == 0;
#endif
}

// Closes the file under a stream behind its back, so that the stream's next write
// to the file fails as a full disk would make it fail.
inline void CloseFileUnderStream(std::FILE* pStream) {
#ifdef _WIN32
    _close(_fileno(pStream));
#else
    close(fileno(pStream));
#endif
}

class CTempDir {
public:
    CTempDir() {
        std::string strBase = std::filesystem::temp_directory_path().string();
        if (!strBase.empty() && strBase.back() != '/' && strBase.back() != '\\') strBase += '/';
        std::random_device rd;
        for (int i = 0; i < 100 && m_strDir.empty(); ++i) {
            std::string strTry = strBase + "skivcore_" + std::to_string(rd()) + "/";
            if (MakeFolder(strTry.substr(0, strTry.size() - 1))) m_strDir = strTry;
        }
    }
    ~CTempDir() {
        if (!m_strDir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::path(m_strDir), ec);
        }
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    bool Ok() const { return !m_strDir.empty(); }
    // The folder, with a trailing separator.
    const std::string& Dir() const { return m_strDir; }
    std::string Path(const std::string& strName) const { return m_strDir + strName; }

    // Names in the folder (files only, no subfolders' contents).
    std::vector<std::string> List() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(m_strDir), ec))
            names.push_back(e.path().filename().string());
        return names;
    }

private:
    std::string m_strDir;
};

inline bool WriteWholeFile(const std::string& strPath, const std::vector<uint8_t>& data) {
    FILE* f = std::fopen(strPath.c_str(), "wb");
    if (!f) return false;
    bool bOk = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && bOk;
}

inline bool ReadWholeFile(const std::string& strPath, std::vector<uint8_t>& data) {
    data.clear();
    FILE* f = std::fopen(strPath.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

inline bool FileExists(const std::string& strPath) {
    FILE* f = std::fopen(strPath.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace skivtest
