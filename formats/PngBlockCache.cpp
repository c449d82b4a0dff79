#include "formats/PngBlockCache.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

// At most this many blocks are kept, each of at most kLargest bytes: a
// screenshot's rows (6 MB for 1920 x 1080) are kept, a large photo's are not,
// whose decode costs far more than its pages.
constexpr int kKept = 4;
constexpr size_t kLargest = 16u << 20;

struct CKept {
    std::mutex mutex;
    void* ap[kKept] = {};
    size_t an[kKept] = {};
};

CKept& Kept() {
    static CKept s_kept;
    return s_kept;
}

}  // namespace

void* TakePngBlock(size_t n, size_t& nCapacity) {
    CKept& kept = Kept();
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        int nBest = -1;
        for (int i = 0; i < kKept; ++i)
            if (kept.ap[i] && kept.an[i] >= n && (nBest < 0 || kept.an[i] < kept.an[nBest])) nBest = i;
        if (nBest >= 0) {
            void* p = kept.ap[nBest];
            nCapacity = kept.an[nBest];
            kept.ap[nBest] = nullptr;
            kept.an[nBest] = 0;
            return p;
        }
    }
    nCapacity = n;
    return std::malloc(n);
}

void GivePngBlock(void* p, size_t nCapacity) {
    if (p != nullptr && nCapacity <= kLargest) {
        CKept& kept = Kept();
        std::lock_guard<std::mutex> lock(kept.mutex);
        // A free place, else the smallest kept block's if it is smaller.
        int nAt = -1;
        for (int i = 0; i < kKept && nAt < 0; ++i)
            if (kept.ap[i] == nullptr) nAt = i;
        if (nAt < 0) {
            nAt = 0;
            for (int i = 1; i < kKept; ++i)
                if (kept.an[i] < kept.an[nAt]) nAt = i;
            if (kept.an[nAt] >= nCapacity) nAt = -1;
        }
        if (nAt >= 0) {
            std::swap(p, kept.ap[nAt]);
            std::swap(nCapacity, kept.an[nAt]);
        }
    }
    std::free(p);
}
