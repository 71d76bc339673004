#pragma once

// "Rotoscope": a photo as a rotoscope drawing (flattened colours with dark lines), with
// halftone dots over it from a level above 0. The rotoscope result is kept for as long
// as the input picture stays the same.
//
// Parameters: "inputLevel" (0: the drawing alone; up to 1: halftone dots of up to half
// strength), "inputDotSize" (points), "inputDPI" (pixels per inch of the picture).

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>

#include <memory>
#include <mutex>

class RotoscopeFilter : public ZVGPUFilter {
public:
    ~RotoscopeFilter() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Registers the class under "Rotoscope" (the model's start-up calls it).
    static void initialize();

    // "inputLevel" 0, "inputDotSize" 4, "inputDPI" 72 (single-precision numbers).
    void setDefaults() override;
    // Replaces the input picture and drops the cached rotoscope result, unless it is the
    // picture already set.
    void setInputImage(std::shared_ptr<ZVGPUImage> image) override;
    std::shared_ptr<ZVGPUImage> outputImage() override;

    // The rotoscope result of the current input picture, made by buildCachedImage.
    void buildCachedImage();
    void clearCache();
    std::shared_ptr<ZVGPUImage> cachedImage() const;
    void setCachedImage(std::shared_ptr<ZVGPUImage> image);

private:
    mutable std::mutex _cacheLock;
    std::shared_ptr<ZVGPUImage> _cachedImage;
};
