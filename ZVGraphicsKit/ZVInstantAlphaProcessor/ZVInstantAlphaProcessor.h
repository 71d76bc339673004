#pragma once

// Removes areas of a picture by colour, for the instant-alpha tool: the area connected to
// a pressed point whose colour is close to that point's (in CIE L*a*b*, within a
// tolerance) becomes transparent. Each press opens a transaction; while it is open the
// tolerance may change and the output follows; the transaction is then committed (the
// area stays removed, with the areas of earlier commits) or rolled back.
//
// The colour test runs on the GPU ("ColorMask" over the picture converted once by
// "CIRGB2LAB"); the connected area is found on the CPU by a scan-line fill over one
// read-back of that test; the area's mask goes back to the GPU, where "MultiplyAlpha"
// merges it with the committed mask and "CopyAlpha" applies a mask to the picture.
// Masks mark the pixels to remove with 255.
//
// Points are in the source picture's coordinates, from its top-left corner (the rows of
// the GPU pictures run from the top). The tolerance is a CIE76 colour difference in Lab
// units: 0 takes the seed's own colour only, 2 or 3 what the eye barely tells apart,
// 100 nearly everything.
//
// A processor belongs to one thread at a time. Each update runs inside the GPU bracket
// on the calling thread's context.

#include <ZVGraphicsKit/ZVGPUKit/Fill/FillStack.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Graphics/Color.h>

#include <cstdint>
#include <memory>

class ZVGPUFilter;
class ZVGPUImage;
class ZVImage;

class ZVInstantAlphaProcessor : public platform::Object {
public:
    ZVInstantAlphaProcessor() = default;
    ~ZVInstantAlphaProcessor() override;

    // The picture uploaded in 8-bit RGBA and converted to Lab once. A null or invalid
    // picture gives a processor without input picture, whose results are all null.
    static std::shared_ptr<ZVInstantAlphaProcessor> instantAlphaProcessorWithImage(const std::shared_ptr<ZVImage>& image);
    static std::shared_ptr<ZVInstantAlphaProcessor> initWithImage(const std::shared_ptr<ZVImage>& image);

    // ---- Transactions
    // Opens a transaction at the point with the tolerance; the seed colour is read from
    // the Lab picture there. Nothing is rendered until the output is asked for.
    void beginTransactionAtLocation(platform::Point location, float tolerance);
    void updateTolerance(float tolerance);
    // Closes the transaction and renders the result: with commit the open area joins the
    // committed mask; without it the open area is dropped.
    void endTransactionWithCommit(bool commit);
    void commitTransaction() { endTransactionWithCommit(true); }
    void rollbackTransaction() { endTransactionWithCommit(false); }

    // The picture with the committed areas (and in a transaction the open one) removed,
    // rendered when a change asked for it; each call reads it back anew. Null without
    // input picture.
    std::shared_ptr<ZVImage> outputImage();

    // ---- The scan-line fill
    // Fills the connected area of open pixels (first byte of four 0, four-way neighbours)
    // that holds the seed into the mask (255), closing every filled pixel of the data
    // (its four bytes become 0xFF). The seed itself is filled without a test. Rows are
    // `dataRowBytes` and `maskRowBytes` apart; a seed outside width × height, or sides
    // beyond what the stack's entries hold, fill nothing.
    void floodfill8(std::uint8_t* data, int dataRowBytes, std::uint8_t* mask, int maskRowBytes, int width, int height,
                    int x, int y);

    // ---- State
    const std::shared_ptr<ZVGPUImage>& inputImage() const { return m_inputImage; }
    const std::shared_ptr<ZVGPUImage>& labImage() const { return m_labImage; }
    // The mask of every committed area; null before the first commit.
    const std::shared_ptr<ZVGPUImage>& currentMask() const { return m_currentMask; }
    bool isInTransaction() const { return m_inTransaction; }
    float tolerance() const { return m_tolerance; }
    // The seed in the Lab picture's pixels, and its colour there.
    platform::Point location() const { return m_location; }
    const platform::Color& currentColor() const { return m_currentColor; }

private:
    void _updateOutputImage(bool commit);
    // The mask of the area connected to the seed at the current tolerance; null when the
    // colour test cannot be rendered.
    std::shared_ptr<ZVGPUImage> newAreaMask();

    std::shared_ptr<ZVGPUImage> m_inputImage;
    std::shared_ptr<ZVGPUImage> m_labImage;
    std::shared_ptr<ZVGPUImage> m_currentMask;
    std::shared_ptr<ZVGPUImage> m_outputImage;
    // The picture with the committed mask applied, as rendered outside a transaction.
    std::shared_ptr<ZVGPUImage> m_previousResult;
    std::shared_ptr<ZVGPUFilter> m_colorMaskFilter;
    std::shared_ptr<ZVGPUFilter> m_mixFilter;
    std::shared_ptr<ZVGPUFilter> m_copyAlphaFilter;
    platform::Color m_currentColor;
    bool m_inTransaction = false;
    float m_tolerance = 0;
    platform::Point m_location;
    platform::Size m_originalSize;
    zvgpu::FillStack m_queue;
};
