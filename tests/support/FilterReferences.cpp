/*
 * Computes image filters in plain loops on the CPU, as references for comparison. Bytes become a
 * picture of RGBA floats, pass through filters that each return a new picture, and turn back into
 * bytes for the difference counts. Gloom and both sharpeners need a blurred copy of the picture as
 * well, the quantiser needs rgbToLab's encoding, and the second dogPass needs the first one's
 * output. RGB is premultiplied by alpha but Lab is not; the blur and dogPass alone change alpha.
 */
#include <tests/support/FilterReferences.h>

#include <algorithm>
#include <cmath>

namespace gputest {

namespace {

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Stores half of the symmetric kernel, indexed by distance from the centre, so the total counts
// each tap but the first twice. Sigma must be above zero, or the centre tap is 0/0.
std::vector<float> gaussianTaps(float sigma, int reach)
{
    std::vector<float> taps(std::size_t(reach) + 1);
    for (int i = 0; i <= reach; ++i)
        taps[std::size_t(i)] = std::exp(-float(i * i) / (2 * sigma * sigma));
    return taps;
}

// One dimension of the Gaussian, along x (dx = 1) or y.
Picture blurAlong(const Picture& p, float sigma, bool rows)
{
    // Reaches at least three sigma to each side: sigma 1 gives 4 pixels, sigma 2 gives 6.
    const int reach = 2 * int(std::ceil(1.5f * sigma));
    const std::vector<float> taps = gaussianTaps(sigma, reach);
    float total = taps[0];
    for (int i = 1; i <= reach; ++i)
        total += 2 * taps[std::size_t(i)];
    Picture out(p.width, p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int i = -reach; i <= reach; ++i) {
                const float* c = rows ? p.clampedAt(x + i, y) : p.clampedAt(x, y + i);
                for (int k = 0; k < 4; ++k)
                    sum[k] += taps[std::size_t(std::abs(i))] * c[k];
            }
            for (int k = 0; k < 4; ++k)
                out.at(x, y)[k] = sum[k] / total;
        }
    }
    return out;
}

// Divides alpha out. A pixel without alpha has no colour to recover, so the caller picks one: 0
// for the blurs' users, 1 (white) in rgbToLab and multiply.
void unpremultiplied(const float* c, float rgb[3], float ifTransparent)
{
    for (int k = 0; k < 3; ++k)
        rgb[k] = c[3] > 0 ? c[k] / c[3] : ifTransparent;
}

float linearFromSRGB(float c)
{
    return c < 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float sRGBFromLinear(float c)
{
    return c < 0.0031308f ? c * 12.92f : 1.055f * std::pow(std::max(c, 0.0f), 1.0f / 2.4f) - 0.055f;
}

// A cube root with a straight segment near zero. Both pieces give 6/29 where they meet, which is
// the value inverseLabFunction switches on.
float labFunction(float t)
{
    return t < 0.008856452f ? t * 7.787037f + 4.0f / 29.0f : std::cbrt(t);
}

float inverseLabFunction(float f)
{
    return f < 6.0f / 29.0f ? (f - 4.0f / 29.0f) / 7.787037f : f * f * f;
}

// Equals the row sums of the matrix in rgbToLab, so white divides to about 1 in each channel and
// gets L 100 with a and b zero. The way back multiplies by the same values.
const float kWhite[3] = {0.95047f, 1.0f, 1.08883f};

void labToRGBValues(float L, float a, float b, float rgb[3])
{
    const float fy = (L + 16) / 116;
    const float f[3] = {fy + a / 500, fy, fy - b / 200};
    float xyz[3];
    for (int k = 0; k < 3; ++k)
        xyz[k] = inverseLabFunction(f[k]) * kWhite[k];
    const float linear[3] = {3.2404542f * xyz[0] - 1.5371385f * xyz[1] - 0.4985314f * xyz[2],
                             -0.9692660f * xyz[0] + 1.8760108f * xyz[1] + 0.0415560f * xyz[2],
                             0.0556434f * xyz[0] - 0.2040259f * xyz[1] + 1.0572252f * xyz[2]};
    for (int k = 0; k < 3; ++k)
        rgb[k] = clamp01(sRGBFromLinear(linear[k]));
}

float unpack16(float high, float low)
{
    return (std::round(high * 255) * 256 + std::round(low * 255)) / 65535.0f;
}

// Splits a value into two channels of whole bytes over 255, which keeps 16 bits even in 8-bit
// storage. For 0.5, n is 32768, so high is 128 and low 0; unpack16 then returns 32768/65535.
void pack16(float value, float* out)
{
    const float n = std::floor(clamp01(value) * 65535 + 0.5f);
    const float high = std::floor(n / 256);
    out[0] = high / 255;
    out[1] = (n - high * 256) / 255;
}

// The Kuwahara filter of CIPainted over the samples given as offsets (pixels) and
// their colours.
struct Sector {
    // Weighted sums of the three colours, then the sum of the weights.
    double m[4] = {0, 0, 0, 0};
    double s[3] = {0, 0, 0};
};

// Shares one sample among eight overlapping sectors; vx and vy are its offset over the radius.
// Even sectors face along the axes (0 towards positive y, 6 towards positive x), odd ones along
// the diagonals, by turning the offset 45 degrees. Their order around the circle doesn't matter to
// resultOfSectors.
void addToSectors(Sector sectors[8], float vx, float vy, const float c[3], float zeta, float eta)
{
    float w[8];
    auto square = [](float z) { return z * z; };
    float xx = zeta - eta * vx * vx;
    float yy = zeta - eta * vy * vy;
    w[0] = square(std::max(0.0f, vy + xx));
    w[2] = square(std::max(0.0f, -vx + yy));
    w[4] = square(std::max(0.0f, -vy + xx));
    w[6] = square(std::max(0.0f, vx + yy));
    const float rx = 0.70710678f * (vx - vy);
    const float ry = 0.70710678f * (vx + vy);
    xx = zeta - eta * rx * rx;
    yy = zeta - eta * ry * ry;
    w[1] = square(std::max(0.0f, ry + xx));
    w[3] = square(std::max(0.0f, -rx + yy));
    w[5] = square(std::max(0.0f, -ry + xx));
    w[7] = square(std::max(0.0f, rx + yy));
    float sum = 0;
    for (float v : w)
        sum += v;
    // Dividing by sum makes a sample's eight shares add up to its Gaussian falloff. At the centre
    // all weights equal zeta squared, so each sector gets 1/8.
    const float g = std::exp(-0.78125f * (vx * vx + vy * vy)) / std::max(sum, 1.0e-8f);
    for (int k = 0; k < 8; ++k) {
        const float wk = w[k] * g;
        for (int i = 0; i < 3; ++i) {
            sectors[k].m[i] += c[i] * wk;
            sectors[k].s[i] += c[i] * c[i] * wk;
        }
        sectors[k].m[3] += wk;
    }
}

void resultOfSectors(const Sector sectors[8], float out[3])
{
    double result[4] = {0, 0, 0, 0};
    for (int k = 0; k < 8; ++k) {
        const double weight = std::max(sectors[k].m[3], 1.0e-8);
        double mean[3];
        double sigma2 = 0;
        for (int i = 0; i < 3; ++i) {
            mean[i] = sectors[k].m[i] / weight;
            sigma2 += std::abs(sectors[k].s[i] / weight - mean[i] * mean[i]);
        }
        // Flat sectors dominate, which smooths areas but keeps edges: a summed variance of 0
        // weighs 1, 1/255 weighs 1/2 and 2/255 weighs 1/17.
        const double w = 1 / (1 + std::pow(255 * sigma2, 4.0));
        for (int i = 0; i < 3; ++i)
            result[i] += mean[i] * w;
        result[3] += w;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = float(result[i] / result[3]);
}

void kuwaharaConstants(float radius, float* zeta, float* eta)
{
    *zeta = 2.0f / radius;
    // The angle from a sector's axis, in radians, at which its weight reaches zero on the rim:
    // with vx = sin 0.58 and vy = cos 0.58, vy + zeta - eta * vx * vx is 0. Radius 10 gives zeta
    // 0.2 and eta about 3.45.
    const float crossing = 0.58f;
    *eta = (*zeta + std::cos(crossing)) / (std::sin(crossing) * std::sin(crossing));
}

}  // namespace

// Repeats the edge pixels outwards, so kernels keep their full weight at the border. The picture
// must not be empty, as std::clamp needs ordered bounds.
const float* Picture::clampedAt(int x, int y) const
{
    return at(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
}

Picture Picture::fromBytes(const QByteArray& rgba, int width, int height)
{
    Picture p(width, height);
    for (std::size_t i = 0; i < p.values.size() && qsizetype(i) < rgba.size(); ++i)
        p.values[i] = quint8(rgba[qsizetype(i)]) / 255.0f;
    return p;
}

QByteArray Picture::bytes() const
{
    QByteArray out(qsizetype(values.size()), Qt::Uninitialized);
    // Clamped first, since a value above 1 would wrap in the byte; rounding lets bytes from
    // fromBytes come back unchanged.
    for (std::size_t i = 0; i < values.size(); ++i)
        out[qsizetype(i)] = char(std::lround(clamp01(values[i]) * 255));
    return out;
}

int worstDifference(const QByteArray& a, const QByteArray& b)
{
    // Differing lengths start at 256, more than two bytes can differ by, so they never look like a
    // match.
    int worst = a.size() == b.size() ? 0 : 256;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::abs(int(quint8(a[i])) - int(quint8(b[i]))));
    return worst;
}

// Counts bytes, not pixels; a difference equal to the tolerance passes. Extra bytes in the longer
// array are not counted.
int countOver(const QByteArray& a, const QByteArray& b, int tolerance)
{
    int count = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        count += std::abs(int(quint8(a[i])) - int(quint8(b[i]))) > tolerance;
    return count;
}

Picture gaussianBlur(const Picture& picture, float sigma)
{
    // The Gaussian is separable: rows and then columns give the two-dimensional blur with far
    // fewer samples.
    return blurAlong(blurAlong(picture, sigma, true), sigma, false);
}

Picture gloom(const Picture& picture, const Picture& blurred, float intensity)
{
    Picture out(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const float* c = picture.at(x, y);
            float colour[3], soft[3];
            unpremultiplied(c, colour, 0);
            unpremultiplied(blurred.at(x, y), soft, 0);
            for (int k = 0; k < 3; ++k) {
                // Fades the colour towards its product with the blurred colour: 0.5 with 0.4 at
                // intensity 0.5 gives 0.5 + (0.2 - 0.5) * 0.5 = 0.35.
                const float v = colour[k] + (colour[k] * soft[k] - colour[k]) * intensity;
                out.at(x, y)[k] = clamp01(v) * c[3];
            }
            out.at(x, y)[3] = c[3];
        }
    }
    return out;
}

Picture unsharpMask(const Picture& picture, const Picture& blurred, float intensity)
{
    Picture out(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const float* c = picture.at(x, y);
            const float* b = blurred.at(x, y);
            // These values are still premultiplied, so the upper limit is alpha and not 1.
            for (int k = 0; k < 3; ++k)
                out.at(x, y)[k] = std::clamp(c[k] + (c[k] - b[k]) * intensity, 0.0f, c[3]);
            out.at(x, y)[3] = c[3];
        }
    }
    return out;
}

Picture sharpenLuminance(const Picture& picture, const Picture& blurred, float sharpness)
{
    Picture out(picture.width, picture.height);
    auto luminance = [](const float rgb[3]) { return 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2]; };
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const float* c = picture.at(x, y);
            float colour[3], soft[3];
            unpremultiplied(c, colour, 0);
            unpremultiplied(blurred.at(x, y), soft, 0);
            // One brightness difference goes to all three channels, so their spacing holds until
            // one is clamped.
            const float detail = luminance(colour) - luminance(soft);
            for (int k = 0; k < 3; ++k)
                out.at(x, y)[k] = clamp01(colour[k] + detail * sharpness) * c[3];
            out.at(x, y)[3] = c[3];
        }
    }
    return out;
}

Picture rgbToLab(const Picture& picture)
{
    Picture out(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const float* c = picture.at(x, y);
            float rgb[3];
            unpremultiplied(c, rgb, 1);
            float linear[3];
            for (int k = 0; k < 3; ++k)
                linear[k] = linearFromSRGB(clamp01(rgb[k]));
            const float xyz[3] = {0.4124564f * linear[0] + 0.3575761f * linear[1] + 0.1804375f * linear[2],
                                  0.2126729f * linear[0] + 0.7151522f * linear[1] + 0.0721750f * linear[2],
                                  0.0193339f * linear[0] + 0.1191920f * linear[1] + 0.9503041f * linear[2]};
            float f[3];
            for (int k = 0; k < 3; ++k)
                f[k] = labFunction(xyz[k] / kWhite[k]);
            float* o = out.at(x, y);
            o[0] = clamp01((116 * f[1] - 16) / 100);
            // a and b are signed: the shift puts neutral at 0.5, and values beyond 127.5 either
            // way are clamped. labToRGB and quantiseToRGB undo this scaling.
            o[1] = clamp01(500 * (f[0] - f[1]) / 255 + 0.5f);
            o[2] = clamp01(200 * (f[1] - f[2]) / 255 + 0.5f);
            o[3] = c[3];
        }
    }
    return out;
}

Picture labToRGB(const Picture& lab)
{
    Picture out(lab.width, lab.height);
    for (int y = 0; y < lab.height; ++y) {
        for (int x = 0; x < lab.width; ++x) {
            const float* c = lab.at(x, y);
            float rgb[3];
            labToRGBValues(c[0] * 100, (c[1] - 0.5f) * 255, (c[2] - 0.5f) * 255, rgb);
            for (int k = 0; k < 3; ++k)
                out.at(x, y)[k] = rgb[k] * c[3];
            out.at(x, y)[3] = c[3];
        }
    }
    return out;
}

Picture bilateral(const Picture& picture, float sd, float sr)
{
    // Two sd, held between 1 and 3 pixels: sd 1 gives 2, and a larger sd gives 3.
    const int reach = int(std::clamp(std::ceil(2 * sd), 1.0f, 3.0f));
    const float spatial = -0.5f / std::max(sd * sd, 1.0e-8f);
    const float range = -0.5f / std::max(sr * sr, 1.0e-8f);
    Picture out(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const float* centre = picture.at(x, y);
            float sum[3] = {0, 0, 0};
            float total = 0;
            for (int j = -reach; j <= reach; ++j) {
                for (int i = -reach; i <= reach; ++i) {
                    const float* c = picture.clampedAt(x + i, y + j);
                    float d2 = 0;
                    for (int k = 0; k < 3; ++k)
                        d2 += (c[k] - centre[k]) * (c[k] - centre[k]);
                    // Distance in space and in colour both lower the weight, so pixels across an
                    // edge count little. The centre weighs 1, so total is never zero.
                    const float w = std::exp(float(i * i + j * j) * spatial + d2 * range);
                    for (int k = 0; k < 3; ++k)
                        sum[k] += c[k] * w;
                    total += w;
                }
            }
            for (int k = 0; k < 3; ++k)
                out.at(x, y)[k] = sum[k] / total;
            out.at(x, y)[3] = centre[3];
        }
    }
    return out;
}

// Compares two Gaussian blurs of the first channel, horizontally in pass 0 and vertically in the
// other. Pass 0 packs the sigmaE blur into the first two channels and the sigmaR blur into the
// last two, so its alpha is data. The second pass must get that picture and the same sigmas.
Picture dogPass(const Picture& picture, int pass, float sigmaE, float sigmaR, float tau, float phi, float e)
{
    const float se = std::max(sigmaE, 0.1f);
    const float sr = std::max(sigmaR, 0.1f);
    const int reach = int(std::min(std::ceil(3 * std::max(se, sr)), 16.0f));
    Picture out(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            float sum[2] = {0, 0};
            float total[2] = {0, 0};
            for (int i = -reach; i <= reach; ++i) {
                const float* t = pass == 0 ? picture.clampedAt(x + i, y) : picture.clampedAt(x, y + i);
                const float value[2] = {pass == 0 ? t[0] : unpack16(t[0], t[1]), pass == 0 ? t[0] : unpack16(t[2], t[3])};
                const float w[2] = {std::exp(-float(i * i) / (2 * se * se)), std::exp(-float(i * i) / (2 * sr * sr))};
                for (int k = 0; k < 2; ++k) {
                    sum[k] += value[k] * w[k];
                    total[k] += w[k];
                }
            }
            const float ge = sum[0] / total[0];
            const float gr = sum[1] / total[1];
            float* o = out.at(x, y);
            if (pass == 0) {
                pack16(ge, o);
                pack16(gr, o + 2);
            } else {
                const float d = 100 * (ge - tau * gr);
                // From e upwards the result is black; below it the edge brightens. With ge 0.4, gr
                // 0.5, tau 1, e 0 and phi 0.1, d is -10 and edge is about 0.76.
                const float response = d >= e ? 1.0f : 1.0f + std::tanh(phi * (d - e));
                const float edge = clamp01(1 - response);
                o[0] = o[1] = o[2] = edge;
                o[3] = 1;
            }
        }
    }
    return out;
}

Picture quantiseToRGB(const Picture& lab, float nbins, float phiQ)
{
    Picture out(lab.width, lab.height);
    const float band = 100 / std::max(nbins, 1.0f);
    for (int y = 0; y < lab.height; ++y) {
        for (int x = 0; x < lab.width; ++x) {
            const float* c = lab.at(x, y);
            const float L = c[0] * 100;
            // The nearest multiple of the band, from which tanh moves up to half a band. With
            // nbins 10 and phiQ 1, L 43 gives q 40 and ends near 44.98, while L 47 gives q 50 and
            // ends near 45.02: one plateau. The steps lie at each q, steeper for a larger phiQ.
            const float q = std::floor(L / band + 0.5f) * band;
            const float quantised = q + 0.5f * band * std::tanh(phiQ * (L - q));
            float rgb[3];
            labToRGBValues(std::clamp(quantised, 0.0f, 100.0f), (c[1] - 0.5f) * 255, (c[2] - 0.5f) * 255, rgb);
            for (int k = 0; k < 3; ++k)
                out.at(x, y)[k] = rgb[k] * c[3];
            out.at(x, y)[3] = c[3];
        }
    }
    return out;
}

Picture painted(const Picture& picture, float radius)
{
    radius = std::clamp(radius, 1.0f, 24.0f);
    const int reach = int(radius);
    float zeta, eta;
    kuwaharaConstants(radius, &zeta, &eta);
    Picture out(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            Sector sectors[8];
            for (int j = -reach; j <= reach; ++j) {
                for (int i = -reach; i <= reach; ++i) {
                    const float vx = i / radius, vy = j / radius;
                    if (vx * vx + vy * vy > 1)
                        continue;
                    addToSectors(sectors, vx, vy, picture.clampedAt(x + i, y + j), zeta, eta);
                }
            }
            resultOfSectors(sectors, out.at(x, y));
            out.at(x, y)[3] = picture.at(x, y)[3];
        }
    }
    return out;
}

Picture painted10(const Picture& picture)
{
    const float radius = 10;
    float zeta, eta;
    kuwaharaConstants(radius, &zeta, &eta);
    Picture out(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            Sector sectors[8];
            for (int j = 0; j < 10; ++j) {
                for (int i = 0; i < 10; ++i) {
                    // The 2 x 2 block whose corner is at the offset, its mean as bilinear
                    // filtering gives it.
                    const int bx = i < 5 ? 2 * i : 9 - 2 * i;
                    // Indices 0 to 4 give corners 0, 2, 4, 6, 8 and 5 to 9 give -1, -3, -5, -7,
                    // -9. The blocks span -9 to 9, and those at 0 and -1 both hold offset 0, so
                    // the centre row and column count twice.
                    const int by = j < 5 ? 2 * j : 9 - 2 * j;
                    const float vx = (bx + 0.5f) / radius, vy = (by + 0.5f) / radius;
                    if (vx * vx + vy * vy > 1)
                        continue;
                    float mean[3] = {0, 0, 0};
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            for (int k = 0; k < 3; ++k)
                                mean[k] += picture.clampedAt(x + bx + dx, y + by + dy)[k] / 4;
                    addToSectors(sectors, vx, vy, mean, zeta, eta);
                }
            }
            resultOfSectors(sectors, out.at(x, y));
            out.at(x, y)[3] = picture.at(x, y)[3];
        }
    }
    return out;
}

Picture invert(const Picture& picture)
{
    Picture out = picture;
    // Premultiplied, the inverse is alpha minus the channel: alpha 0.5 and channel 0.2 mean colour
    // 0.4, inverted 0.6, stored as 0.3.
    for (std::size_t i = 0; i < out.values.size(); i += 4)
        for (int k = 0; k < 3; ++k)
            out.values[i + k] = picture.values[i + 3] - picture.values[i + k];
    return out;
}

Picture multiply(const Picture& picture, const Picture& by, float scale, float strength)
{
    Picture out(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const float* c = picture.at(x, y);
            float m[3];
            // Transparent parts of the multiplier count as 1 and leave just the scale. Strength
            // fades the multiplier towards 1: 0.5 at strength 0.5 acts as 0.75.
            unpremultiplied(by.at(x, y), m, 1);
            for (int k = 0; k < 3; ++k)
                out.at(x, y)[k] = std::clamp(scale * c[k] * (1 + (m[k] - 1) * strength), 0.0f, c[3]);
            out.at(x, y)[3] = c[3];
        }
    }
    return out;
}

}  // namespace gputest
