/*
 * Builds a colour tree pixel by pixel and reads a palette of averages from it. AddPixels24 passes
 * each pixel to InsertColor, which adds it to a leaf, then calls MergeDeepest while there are too
 * many leaves. NewNode and MergeDeepest share the per-depth lists of inner nodes, which tell what
 * can be folded next. WriteColorTable comes after the pixels and leaves the tree as it is.
 */
#include "core/OctreeQuantizer.h"

#include <cstdlib>

COctreeQuantizer::COctreeQuantizer(uint32_t nMaxLeaves, uint32_t nDepth) : m_nMaxLeaves(nMaxLeaves), m_nDepth(nDepth) {}

COctreeQuantizer::~COctreeQuantizer() {
    if (m_pRoot) FreeTree(m_pRoot);
}

bool COctreeQuantizer::AddPicture(const CDibCore& dib) {
    if (dib.IsEmpty() || dib.BitCount() != 24) return false;
    const int32_t h = dib.Height();
    return AddPixels24(dib.m_pBits, dib.Width(), h < 0 ? -h : h, dib.m_nStride);
}

bool COctreeQuantizer::AddPixels24(const uint8_t* pBits, int32_t nWidth, int32_t nRows, int32_t nStride) {
    // A depth above 8 would run past the level lists and the eight bits of a channel. Dividing the
    // stride, instead of multiplying the width, avoids an overflow.
    if (m_nDepth > kMaxDepth || !pBits || nWidth <= 0 || nRows <= 0 || nWidth > nStride / 3) return false;
    for (int32_t y = 0; y < nRows; ++y) {
        const uint8_t* p = pBits + static_cast<size_t>(y) * static_cast<size_t>(nStride);
        for (int32_t x = 0; x < nWidth; ++x, p += 3) {
            if (!InsertColor(p[2], p[1], p[0])) return false;
            // One fold may not be enough: a node with a single child becomes a leaf without
            // lowering the total.
            while (m_nLeaves > m_nMaxLeaves)
                if (!MergeDeepest()) break;
        }
    }
    return true;
}

bool COctreeQuantizer::InsertColor(uint8_t red, uint8_t green, uint8_t blue) {
    OctreeNode** ppSlot = &m_pRoot;
    for (uint32_t depth = 0;; ++depth) {
        if (!*ppSlot && !(*ppSlot = NewNode(depth))) return false;
        OctreeNode* pNode = *ppSlot;
        if (pNode->bLeaf) {
            pNode->nCount += 1;
            pNode->nSumRed += red;
            pNode->nSumGreen += green;
            pNode->nSumBlue += blue;
            return true;
        }
        const unsigned shift = 7 - depth;
        // One bit of each channel, highest first, picks the child: red 0xFF, green 0x00, blue 0x80
        // gives 5 at depth 0 and 4 at depth 1.
        const unsigned index = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
        ppSlot = &pNode->apChild[index];
    }
}

OctreeNode* COctreeQuantizer::NewNode(uint32_t nDepth) {
    auto* pNode = static_cast<OctreeNode*>(std::calloc(1, sizeof(OctreeNode)));
    if (!pNode) return nullptr;
    if (nDepth >= m_nDepth) {
        pNode->bLeaf = 1;
        m_nLeaves += 1;
    } else {
        pNode->pNextInLevel = m_apLevelLists[nDepth];
        m_apLevelLists[nDepth] = pNode;
    }
    return pNode;
}

bool COctreeQuantizer::MergeDeepest() {
    if (m_nDepth == 0 || m_nDepth > kMaxDepth) return false;
    // No inner node is listed below the depth found here, so the children are all leaves and
    // freeing them leaves no dangling entry in the lists.
    uint32_t depth = m_nDepth - 1;
    while (depth > 0 && !m_apLevelLists[depth]) --depth;
    OctreeNode* pNode = m_apLevelLists[depth];
    if (!pNode) return false;
    m_apLevelLists[depth] = pNode->pNextInLevel;
    pNode->pNextInLevel = nullptr;

    uint64_t red = 0, green = 0, blue = 0;
    uint32_t nChildren = 0;
    for (OctreeNode*& pChild : pNode->apChild) {
        if (!pChild) continue;
        red += pChild->nSumRed;
        green += pChild->nSumGreen;
        blue += pChild->nSumBlue;
        pNode->nCount += pChild->nCount;
        FreeTree(pChild);
        ++nChildren;
    }
    pNode->bLeaf = 1;
    pNode->nSumRed = red;
    pNode->nSumGreen = green;
    pNode->nSumBlue = blue;
    // Three children folded out of 10 leaves give 10 - 3 + 1 = 8.
    m_nLeaves = m_nLeaves - nChildren + 1;
    return true;
}

void COctreeQuantizer::FreeTree(OctreeNode*& pNode) {
    if (!pNode) return;
    for (OctreeNode*& pChild : pNode->apChild) FreeTree(pChild);
    std::free(pNode);
    pNode = nullptr;
}

void COctreeQuantizer::WriteColorTable(DibRgbQuad* pTable) const {
    uint32_t nIndex = 0;
    WriteLeaves(m_pRoot, pTable, nIndex);
}

void COctreeQuantizer::WriteLeaves(const OctreeNode* pNode, DibRgbQuad* pTable, uint32_t& nIndex) const {
    if (!pNode) return;
    if (pNode->bLeaf) {
        // Averages are rounded down: a sum of 301 over 2 pixels gives 150.
        const uint64_t n = pNode->nCount ? pNode->nCount : 1;
        pTable[nIndex++] =
            DibRgbQuad{static_cast<uint8_t>(pNode->nSumBlue / n), static_cast<uint8_t>(pNode->nSumGreen / n),
                       static_cast<uint8_t>(pNode->nSumRed / n), 0};
        return;
    }
    for (const OctreeNode* pChild : pNode->apChild) WriteLeaves(pChild, pTable, nIndex);
}
