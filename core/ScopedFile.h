// CScopedFile: one open C stream, closed when its scope ends, so that a reader's
// early returns need no close of their own. Move-only.
#pragma once
#include <cstdio>
#include <utility>

class CScopedFile {
public:
    explicit CScopedFile(FILE* pFile = nullptr) : m_pFile(pFile) {}
    ~CScopedFile() { Close(); }
    CScopedFile(CScopedFile&& other) noexcept : m_pFile(std::exchange(other.m_pFile, nullptr)) {}
    CScopedFile& operator=(CScopedFile&& other) noexcept {
        if (this != &other) {
            Close();
            m_pFile = std::exchange(other.m_pFile, nullptr);
        }
        return *this;
    }
    CScopedFile(const CScopedFile&) = delete;
    CScopedFile& operator=(const CScopedFile&) = delete;

    FILE* Get() const { return m_pFile; }
    explicit operator bool() const { return m_pFile != nullptr; }
    // Closes it now (a reader done with the file before its scope ends).
    void Close() {
        if (m_pFile) std::fclose(m_pFile);
        m_pFile = nullptr;
    }

private:
    FILE* m_pFile;
};
