#pragma once

// CPU references of the shipped filters: plain C++ in float, on pictures of four channels
// in 0..1 (premultiplied RGBA, or the rotoscope's Lab channels), written from the same
// published algorithms as the shaders, to compare the GPU's results against.

#include <QByteArray>

#include <vector>

namespace gputest {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<float> values;   // four a pixel, rows from the top

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), values(std::size_t(w) * h * 4, 0.0f) {}
    float* at(int x, int y) { return &values[(std::size_t(y) * width + x) * 4]; }
    const float* at(int x, int y) const { return &values[(std::size_t(y) * width + x) * 4]; }
    // The pixel with its coordinates clamped to the picture (edges extend outwards).
    const float* clampedAt(int x, int y) const;

    static Picture fromBytes(const QByteArray& rgba, int width, int height);
    QByteArray bytes() const;   // rounded to 8 bits
};

// The largest difference between two byte strings of one length (256 when the lengths
// differ), and how many bytes differ by more than `tolerance`.
int worstDifference(const QByteArray& a, const QByteArray& b);
int countOver(const QByteArray& a, const QByteArray& b, int tolerance);

// ---- Blur-based filters (premultiplied RGBA)
// Separable Gaussian of standard deviation sigma, taps to 2 ceil(1.5 sigma) (3 sigma),
// normalised over them.
Picture gaussianBlur(const Picture& picture, float sigma);
Picture gloom(const Picture& picture, const Picture& blurred, float intensity);
Picture unsharpMask(const Picture& picture, const Picture& blurred, float intensity);
Picture sharpenLuminance(const Picture& picture, const Picture& blurred, float sharpness);

// ---- The rotoscope graph (Lab channels: L / 100, a / 255 + 0.5, b / 255 + 0.5, alpha)
Picture rgbToLab(const Picture& picture);
Picture labToRGB(const Picture& lab);
Picture bilateral(const Picture& picture, float sd, float sr);
// Pass 0 (rows, two Gaussians, 16 bits each in two channels) and pass 1 (columns, the
// XDoG edge strength as opaque grey).
Picture dogPass(const Picture& picture, int pass, float sigmaE, float sigmaR, float tau, float phi, float e);
Picture quantiseToRGB(const Picture& lab, float nbins, float phiQ);
Picture painted(const Picture& picture, float radius);
Picture painted10(const Picture& picture);
Picture invert(const Picture& picture);
Picture multiply(const Picture& picture, const Picture& by, float scale, float strength);

}  // namespace gputest
