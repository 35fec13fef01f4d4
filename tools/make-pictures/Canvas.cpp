/*
 * Wraps a platform offscreen port whose pixel size is the logical size times scale. Drawing calls
 * take logical coordinates and multiply them up, while Coverage painting and the device accessors
 * work on device pixels directly. Colours combine by per-channel linear mixing, rounded and
 * clamped to bytes. Each Canvas owns its port, disposes it on destruction and hands it on only by
 * move. Copies between canvases go through copyBits and need equal scales.
 */
#include "Canvas.h"

#include "Coverage.h"
#include "Picture.h"
#include "Port.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Rounds to the nearest integer, then clamps to 0..255.
uint8_t clampByte(float v) {
    return uint8_t(std::clamp(int(std::lround(v)), 0, 255));
}

} // namespace

platform::Rgb mix(platform::Rgb a, platform::Rgb b, float t) {
    return platform::Rgb{clampByte(float(a.red) + (float(b.red) - float(a.red)) * t),
                         clampByte(float(a.green) + (float(b.green) - float(a.green)) * t),
                         clampByte(float(a.blue) + (float(b.blue) - float(a.blue)) * t)};
}

platform::Rgb scale(platform::Rgb c, float f) {
    return platform::Rgb{clampByte(float(c.red) * f), clampByte(float(c.green) * f), clampByte(float(c.blue) * f)};
}

namespace {

// Converts a logical rectangle to a device rectangle.
platform::Rect times(platform::Rect const& r, int s) {
    return platform::Rect{r.left * s, r.top * s, r.right * s, r.bottom * s};
}

} // namespace

// The scale is clamped to at least 1. Every method checks port_, so a canvas whose port was not
// created acts as 0 x 0 and ignores drawing.
Canvas::Canvas(int width, int height, platform::Rgb fillColour, int scale) : scale_(scale < 1 ? 1 : scale) {
    port_ = platform::Port::newWorld(width * scale_, height * scale_);
    if (port_) fill(bounds(), fillColour);
}

Canvas::~Canvas() { platform::Port::disposeWorld(port_); }

// The source is left with no port, so only one canvas disposes each world.
Canvas::Canvas(Canvas&& other) noexcept : port_(std::exchange(other.port_, nullptr)), scale_(other.scale_) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    // The self check keeps a canvas from disposing its own port before taking it.
    if (this != &other) {
        platform::Port::disposeWorld(port_);
        port_ = std::exchange(other.port_, nullptr);
        scale_ = other.scale_;
    }
    return *this;
}

int Canvas::deviceWidth() const { return port_ ? port_->width() : 0; }
int Canvas::deviceHeight() const { return port_ ? port_->height() : 0; }
// Logical size is the device size divided by scale, using integer division.
int Canvas::width() const { return deviceWidth() / scale_; }
int Canvas::height() const { return deviceHeight() / scale_; }

platform::Rgb Canvas::atDevice(int x, int y) const { return port_ ? port_->getPixel(x, y) : platform::kBlack; }

void Canvas::setDevice(int x, int y, platform::Rgb c) {
    if (port_) port_->setPixel(x, y, c);
}

void Canvas::blendDevice(int x, int y, platform::Rgb c, float alpha) {
    // Off-canvas coordinates are ignored, which lets callers draw shapes that overhang the edges.
    if (!port_ || x < 0 || y < 0 || x >= deviceWidth() || y >= deviceHeight()) return;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha <= 0.0f) return;
    setDevice(x, y, mix(atDevice(x, y), c, alpha));
}

// Samples the top-left device pixel of the logical pixel.
platform::Rgb Canvas::at(int x, int y) const { return atDevice(x * scale_, y * scale_); }

void Canvas::set(int x, int y, platform::Rgb c) {
    // Covers the scale by scale block of device pixels behind one logical pixel.
    for (int j = 0; j < scale_; ++j)
        for (int i = 0; i < scale_; ++i) setDevice(x * scale_ + i, y * scale_ + j, c);
}

void Canvas::blend(int x, int y, platform::Rgb c, float alpha) {
    for (int j = 0; j < scale_; ++j)
        for (int i = 0; i < scale_; ++i) blendDevice(x * scale_ + i, y * scale_ + j, c, alpha);
}

void Canvas::fill(platform::Rect const& r, platform::Rgb c) {
    if (!port_) return;
    port_->setFillPattern(platform::kSolidPattern);
    port_->setForeColor(c);
    port_->fillRect(times(r, scale_));
}

// Interpolated over the device rows, so a 2x gradient has twice the steps.
void Canvas::gradient(platform::Rect const& r, platform::Rgb top, platform::Rgb bottom) {
    if (!port_) return;
    platform::Rect d = times(r, scale_);
    int rows = d.height();
    port_->setFillPattern(platform::kSolidPattern);
    for (int y = d.top; y < d.bottom; ++y) {
        // t runs from 0 on the first device row to 1 on the last. A one-row rectangle gets the top
        // colour.
        float t = rows > 1 ? float(y - d.top) / float(rows - 1) : 0.0f;
        port_->setForeColor(mix(top, bottom, t));
        port_->fillRect(platform::Rect{d.left, y, d.right, y + 1});
    }
}

void Canvas::paint(Coverage const& shape, platform::Rgb c, float opacity) {
    platform::Rect a = shape.deviceArea();
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) {
            // Coverage is read per device pixel, and its fraction times opacity is the blend
            // alpha.
            float cov = shape.at(x, y);
            if (cov > 0.0f) blendDevice(x, y, c, cov * opacity);
        }
}

void Canvas::paintGradient(Coverage const& shape, float y0, platform::Rgb top, float y1, platform::Rgb bottom,
                           float opacity) {
    platform::Rect a = shape.deviceArea();
    for (int y = a.top; y < a.bottom; ++y) {
        // The device row's centre in logical coordinates.
        const float centre = (float(y) + 0.5f) / float(scale_);
        // t comes from the row centre's position between y0 and y1 and is clamped, so rows outside
        // that span take the end colours. If y1 is not below y0, every row takes top.
        float t = y1 > y0 ? std::clamp((centre - y0) / (y1 - y0), 0.0f, 1.0f) : 0.0f;
        platform::Rgb c = mix(top, bottom, t);
        for (int x = a.left; x < a.right; ++x) {
            float cov = shape.at(x, y);
            if (cov > 0.0f) blendDevice(x, y, c, cov * opacity);
        }
    }
}

void Canvas::grain(platform::Rect const& logical, unsigned seed, int amplitude, float streak) {
    const platform::Rect r = times(logical, scale_);
    // A linear congruential generator seeded from seed, so the same seed always gives the same
    // grain.
    uint32_t state = seed * 2654435761u + 12345u;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int span = 2 * amplitude + 1;
    for (int y = r.top; y < r.bottom; ++y) {
        // Each row draws one offset and each pixel another, both in -amplitude..amplitude. streak
        // weights the row offset, so 1 gives pure horizontal streaks and 0 gives plain noise. With
        // amplitude 2, streak 0.7, a row offset of 2 and a pixel offset of -1, every channel moves
        // by 1.4 - 0.3 = 1.1.
        float row = float(int(next() % uint32_t(span)) - amplitude);
        for (int x = r.left; x < r.right; ++x) {
            float px = float(int(next() % uint32_t(span)) - amplitude);
            float d = row * streak + px * (1.0f - streak);
            platform::Rgb c = atDevice(x, y);
            setDevice(x, y, platform::Rgb{clampByte(float(c.red) + d), clampByte(float(c.green) + d),
                                          clampByte(float(c.blue) + d)});
        }
    }
}

Canvas Canvas::crop(platform::Rect const& r) const {
    // The result has the same scale, starts black, and receives the device pixels under r.
    Canvas out(r.width(), r.height(), platform::kBlack, scale_);
    if (port_ && out.port_)
        platform::Port::copyBits(*port_, *out.port_, times(r, scale_), times(out.bounds(), scale_),
                                 platform::kCopyPlain);
    return out;
}

void Canvas::place(Canvas const& src, int x, int y) { placeArea(src, src.bounds(), x, y); }

void Canvas::placeArea(Canvas const& src, platform::Rect const& r, int x, int y) {
    // Canvases of different scales are not combined; the call does nothing.
    if (!port_ || !src.port_ || src.scale_ != scale_) return;
    platform::Port::copyBits(*src.port_, *port_, times(r, scale_),
                             times(platform::Rect{x, y, x + r.width(), y + r.height()}, scale_), platform::kCopyPlain);
}

void Canvas::placeTransparent(Canvas const& src, int x, int y) {
    if (!port_ || !src.port_ || src.scale_ != scale_) return;
    // The back colour is set to white for the transparent copy, so white source pixels are left
    // out, and the previous back colour is restored afterwards.
    platform::Rgb back = port_->backColor();
    port_->setBackColor(platform::kWhite);
    platform::Port::copyBits(*src.port_, *port_, times(src.bounds(), scale_),
                             times(platform::Rect{x, y, x + src.width(), y + src.height()}, scale_),
                             platform::kCopyTransparent);
    port_->setBackColor(back);
}

// Returns false when there is no port.
bool Canvas::save(std::string const& path) const { return port_ && platform::savePng(*port_, path.c_str()); }
