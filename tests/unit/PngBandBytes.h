// The least band size of the PNG writer's deflate for as long as an object
// lives, so that tests band small pictures (or keep large ones in one band).
#pragma once
#include <cstdint>

#include "formats/PngBandedDeflate.h"

namespace skivtest {

class CBandBytes {
public:
    explicit CBandBytes(uint64_t n) : m_nBefore(SetPngMinBandBytes(n)) {}
    ~CBandBytes() { SetPngMinBandBytes(m_nBefore); }
    CBandBytes(const CBandBytes&) = delete;
    CBandBytes& operator=(const CBandBytes&) = delete;

private:
    uint64_t m_nBefore;
};

}  // namespace skivtest
