// Rectangles and points in picture pixels: (left, top, right, bottom), right and
// bottom exclusive. The layout matches Win32's RECT and POINT so the glue can pass
// them straight to the API.
#pragma once
#include <cstdint>

// A coordinate or size worked out in 64 bits, held to the 32-bit range rather
// than wrapped round.
inline int32_t SaturateToInt32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int32_t px, int32_t py) : x(px), y(py) {}
    friend constexpr bool operator==(CPoint a, CPoint b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(CPoint a, CPoint b) { return !(a == b); }
};

struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool PtInRect(CPoint p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
    void SetRect(int32_t l, int32_t t, int32_t r, int32_t b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void OffsetRect(int32_t dx, int32_t dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void InflateRect(int32_t l, int32_t t, int32_t r, int32_t b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }

    // Intersection of a and b; an empty result becomes (0, 0, 0, 0) and false, as
    // the platform's IntersectRect does.
    bool IntersectRect(const CRect& a, const CRect& b) {
        CRect r(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
                a.bottom < b.bottom ? a.bottom : b.bottom);
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        *this = r;
        return true;
    }

    friend constexpr bool operator==(const CRect& a, const CRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend constexpr bool operator!=(const CRect& a, const CRect& b) { return !(a == b); }
};

// Cuts a rectangle to be saved to a nWidth x nHeight picture: a negative left or
// top becomes 0, a right or bottom past the edge becomes the edge. False, with
// nothing left to save, when it starts at or past the right or bottom edge or
// comes out empty.
inline bool ClipToPicture(int32_t nWidth, int32_t nHeight, int32_t& left, int32_t& top, int32_t& right,
                          int32_t& bottom) {
    if (left >= nWidth || top >= nHeight) return false;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > nWidth) right = nWidth;
    if (bottom > nHeight) bottom = nHeight;
    return right > left && bottom > top;
}
