// Many file names in one block: a folder of 100,000 pictures costs about the bytes
// of its names, not a string object and its heap block for each.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class CNameList {
public:
    void Add(const std::string& strName) {
        m_offsets.push_back(m_strNames.size());
        m_strNames.append(strName).push_back('\0');
    }
    size_t size() const { return m_offsets.size(); }
    bool empty() const { return m_offsets.empty(); }
    std::string operator[](size_t i) const { return std::string(m_strNames.c_str() + m_offsets[i]); }
    // Gives back what growing left over, once the list is complete.
    void Trim() {
        m_strNames.shrink_to_fit();
        m_offsets.shrink_to_fit();
    }

private:
    std::string m_strNames;         // each name followed by a zero byte
    std::vector<size_t> m_offsets;  // where each name starts
};
