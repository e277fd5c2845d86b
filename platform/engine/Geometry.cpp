/*
 * Does the arithmetic for points, rectangles and affine transforms, without shared state.
 * Transforms map points by apply, chain by concat and are undone by inverted.
 */
#include "platform/engine/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Vec2::length() const { return std::sqrt(x * x + y * y); }

bool Rect::containsPoint(Vec2 point) const {
    return point.x >= minX() && point.x <= maxX() && point.y >= minY() && point.y <= maxY();
}

bool Rect::intersects(const Rect& other) const {
    // Rectangles that only touch also intersect: spans 0..10 and 10..20 do.
    return !(maxX() < other.minX() || other.maxX() < minX() || maxY() < other.minY() ||
             other.maxY() < minY());
}

Vec2 AffineTransform::apply(Vec2 point) const {
    return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty};
}

AffineTransform AffineTransform::concat(const AffineTransform& inner) const {
    AffineTransform out;
    out.a = a * inner.a + c * inner.b;
    out.b = b * inner.a + d * inner.b;
    out.c = a * inner.c + c * inner.d;
    out.d = b * inner.c + d * inner.d;
    // The inner translation passes through this matrix before this translation is added, so the
    // order of the two transforms matters.
    out.tx = a * inner.tx + c * inner.ty + tx;
    out.ty = b * inner.tx + d * inner.ty + ty;
    return out;
}

AffineTransform AffineTransform::inverted() const {
    const float det = a * d - b * c;
    if (det == 0.0f) {
        // A node scaled to zero has no inverse; every point maps to its origin.
        return {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    }
    AffineTransform out;
    out.a = d / det;
    out.b = -b / det;
    out.c = -c / det;
    out.d = a / det;
    // The offset is undone in the inverse's own scale: for scale 2 and tx 10, det is 4 and tx
    // becomes -5, so 14 maps back to 2.
    out.tx = (c * ty - d * tx) / det;
    out.ty = (b * tx - a * ty) / det;
    return out;
}

Rect AffineTransform::applyToRect(const Rect& rect) const {
    // All four corners are needed because a rotation can make any of them the extreme. A quarter
    // turn takes the rectangle (0, 0, 4, 2) to (-2, 0, 2, 4).
    const Vec2 corners[4] = {apply({rect.minX(), rect.minY()}), apply({rect.maxX(), rect.minY()}),
                             apply({rect.minX(), rect.maxY()}), apply({rect.maxX(), rect.maxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine
