/*
 * Splits a byte stream into path records chunk by chunk, carrying an unfinished record over into
 * the next chunk. Records join the caller's list as they end, so those before a refused one stay
 * in it.
 */
#include "cli/BatchArguments.h"

#include "core/Platform.h"

bool ReadTargetList(std::FILE* pFile, bool bNull, std::vector<std::string>& paths, std::string& strError) {
    const char chEnd = bNull ? '\0' : '\n';
    const char* pszRecord = bNull ? "name " : "line ";
    // A line may hold its carriage return besides the longest path.
    const size_t nLongest = PlatformMaxPathLength() + (bNull ? 0 : 1);
    std::string strRecord;
    size_t nRecord = 1;
    auto fail = [&](const char* pszProblem) {
        strError = pszRecord + std::to_string(nRecord) + pszProblem;
        return false;
    };
    // The end of one record; false when it is refused.
    auto finish = [&]() {
        if (!bNull && !strRecord.empty() && strRecord.back() == '\r') strRecord.pop_back();
        if (strRecord.empty()) {
            if (bNull) return fail(" is empty");
        } else {
            paths.push_back(strRecord);
        }
        strRecord.clear();
        ++nRecord;
        return true;
    };
    char aBuffer[4096];
    size_t n;
    while ((n = std::fread(aBuffer, 1, sizeof aBuffer, pFile)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            const char ch = aBuffer[i];
            if (ch == chEnd) {
                if (!finish()) return false;
                continue;
            }
            if (ch == '\0') return fail(" holds a NUL byte (a list of names ended by NUL bytes needs --null)");
            // Tested before the byte is added: a record of exactly nLongest bytes passes, and
            // input without terminators cannot grow strRecord further.
            if (strRecord.size() == nLongest) return fail(" is longer than the longest path");
            strRecord += ch;
        }
    }
    if (std::ferror(pFile) != 0) {
        strError = "cannot read the list";
        return false;
    }
    // The last record may end without its line break.
    if (!strRecord.empty() && !finish()) return false;
    return true;
}
