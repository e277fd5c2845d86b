#pragma once

#include <cstdint>

// Points, sizes, rectangles, colours and 2D affine transforms in the engine's units: design
// pixels, origin at the bottom left, y growing upwards.
namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    constexpr Vec2 operator+(Vec2 other) const { return {x + other.x, y + other.y}; }
    constexpr Vec2 operator-(Vec2 other) const { return {x - other.x, y - other.y}; }
    constexpr Vec2 operator*(float factor) const { return {x * factor, y * factor}; }
    constexpr bool operator==(const Vec2&) const = default;

    float length() const;
    float distance(Vec2 other) const { return (*this - other).length(); }
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    float midX() const { return origin.x + size.width / 2; }
    float midY() const { return origin.y + size.height / 2; }

    // Edges count as inside, so a touch on a button's border still hits it.
    bool containsPoint(Vec2 point) const;
    bool intersects(const Rect& other) const;
    bool operator==(const Rect&) const = default;
};

struct Color3B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    constexpr bool operator==(const Color3B&) const = default;

    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;

    static constexpr AffineTransform identity() { return {}; }

    Vec2 apply(Vec2 point) const;
    // Applies this after `inner`: result(p) == this->apply(inner.apply(p)).
    AffineTransform concat(const AffineTransform& inner) const;
    AffineTransform inverted() const;
    // The axis-aligned box around the transformed rectangle.
    Rect applyToRect(const Rect& rect) const;
};

}  // namespace engine
