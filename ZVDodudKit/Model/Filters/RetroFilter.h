#pragma once

// "Retro": a photo as a rotoscope drawing printed with halftone dots. The rotoscope
// result (the costly part) is kept for as long as the input picture stays the same, so
// a new level or dot size re-runs the halftone alone.
//
// Parameters: "inputLevel" (0 to 1: the halftone's strength, from half to full),
// "inputDotSize" (the dot size in points), "inputDPI" (pixels per inch of the picture,
// which scales the dots).

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>

#include <memory>
#include <mutex>

class RetroFilter : public ZVGPUFilter {
public:
    ~RetroFilter() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Registers the class under "Retro" (the model's start-up calls it).
    static void initialize();

    // "inputLevel" 0, "inputDotSize" 5, "inputDPI" 72 (single-precision numbers).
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
