// COctreeQuantizer: reduces the colours of a 24-bit picture to a few hundred
// representatives for a palette display. Each pixel goes down an octree by its
// colour bits; whenever there are more leaves than allowed, the deepest node made
// last is folded into one leaf, so the tree stays small whatever the picture.
#pragma once
#include <cstdint>

#include "core/Dib.h"

struct OctreeNode {
    int32_t bLeaf;
    uint32_t nCount;
    // 64 bits wide so that a leaf gathering more than 16 million bright pixels
    // still averages correctly.
    uint64_t nSumRed;
    uint64_t nSumGreen;
    uint64_t nSumBlue;
    OctreeNode* apChild[8];
    OctreeNode* pNextInLevel;
};

class COctreeQuantizer {
public:
    static constexpr uint32_t kMaxDepth = 8;

    COctreeQuantizer(uint32_t nMaxLeaves, uint32_t nDepth);
    virtual ~COctreeQuantizer();
    COctreeQuantizer(const COctreeQuantizer&) = delete;
    COctreeQuantizer& operator=(const COctreeQuantizer&) = delete;

    // Feeds every pixel of a 24-bit picture, in storage order, keeping the leaf
    // count within the limit after each one. False for an empty picture, another
    // bit count, a depth above 8 or a node that could not be allocated.
    bool AddPicture(const CDibCore& dib);
    // The same on raw rows of blue, green, red triples.
    bool AddPixels24(const uint8_t* pBits, int32_t nWidth, int32_t nRows, int32_t nStride);

    // False when a node could not be allocated (the pixel is then not counted).
    bool InsertColor(uint8_t red, uint8_t green, uint8_t blue);
    // A zero-filled node; a leaf at the leaf depth, otherwise listed at its depth.
    // Null when memory runs out.
    OctreeNode* NewNode(uint32_t nDepth);
    // Folds the most recent non-leaf node of the deepest non-empty level into one
    // leaf. False when nothing is left to fold.
    bool MergeDeepest();
    void FreeTree(OctreeNode*& pNode);

    uint32_t LeafTotal() const { return m_nLeaves; }
    // One entry per leaf (LeafTotal of them), blue, green, red, 0, in the order of
    // the leaves' paths.
    void WriteColorTable(DibRgbQuad* pTable) const;

    OctreeNode* m_pRoot = nullptr;
    uint32_t m_nLeaves = 0;
    OctreeNode* m_apLevelLists[kMaxDepth + 1] = {};
    uint32_t m_nMaxLeaves;
    uint32_t m_nDepth;

private:
    void WriteLeaves(const OctreeNode* pNode, DibRgbQuad* pTable, uint32_t& nIndex) const;
};
