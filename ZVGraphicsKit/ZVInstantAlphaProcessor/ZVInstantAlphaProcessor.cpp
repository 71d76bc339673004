/*
 * Turns a pressed point and a tolerance into a picture with the matching area made transparent.
 * Opening a transaction fixes the seed and its Lab colour; this or a new tolerance drops the
 * cached output, and the next request for it, or the closing of the transaction, renders it.
 * Rendering builds the area mask, merges it with the committed mask on a commit, and applies the
 * outcome to the picture. The committed mask and the picture rendered with it last between
 * transactions, and open previews build on that picture.
 */
#include <ZVGraphicsKit/ZVInstantAlphaProcessor/ZVInstantAlphaProcessor.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <ZVGraphicsKit/Images/ZVImage.h>

#include <cstring>
#include <vector>

namespace {

const QString kPixelFormatKey = QStringLiteral("ZVPixelFormat");
const QString kSecondImageKey = QStringLiteral("inputImage1");

// A filter by name with the pixel format of its results; null when it cannot be built.
std::shared_ptr<ZVGPUFilter> filterWithFormat(const QString& name, int pixelFormat)
{
    std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(name);
    if (filter)
        filter->setValueForKey(platform::Value(pixelFormat), kPixelFormatKey);
    return filter;
}

}  // namespace

ZVInstantAlphaProcessor::~ZVInstantAlphaProcessor() = default;

std::shared_ptr<ZVInstantAlphaProcessor> ZVInstantAlphaProcessor::instantAlphaProcessorWithImage(
    const std::shared_ptr<ZVImage>& image)
{
    return initWithImage(image);
}

std::shared_ptr<ZVInstantAlphaProcessor> ZVInstantAlphaProcessor::initWithImage(const std::shared_ptr<ZVImage>& image)
{
    auto self = std::make_shared<ZVInstantAlphaProcessor>();
    if (image && image->isValid()) {
        self->m_originalSize = image->size();
        self->m_inputImage = ZVGPUImage::initWithZVImage(*image, 1);
        // An upload without a texture counts as no picture. The Lab picture exists only where the
        // input does, so newAreaMask can use the input's texture after testing the Lab picture
        // alone.
        if (!self->m_inputImage->texture())
            self->m_inputImage = nullptr;
    }
    self->m_colorMaskFilter = filterWithFormat(QStringLiteral("ColorMask"), 5);
    self->m_mixFilter = filterWithFormat(QStringLiteral("MultiplyAlpha"), 2);
    self->m_copyAlphaFilter = filterWithFormat(QStringLiteral("CopyAlpha"), 1);
    if (self->m_inputImage) {
        // The Lab picture is made once; every colour test reads it.
        if (const std::shared_ptr<ZVGPUFilter> lab = filterWithFormat(QStringLiteral("CIRGB2LAB"), 1)) {
            lab->setInputImage(self->m_inputImage);
            self->m_labImage = lab->outputImage();
            lab->setInputImage(nullptr);
        }
        if (self->m_colorMaskFilter)
            self->m_colorMaskFilter->setInputImage(self->m_labImage);
    }
    return self;
}

// ---- Transactions

void ZVInstantAlphaProcessor::beginTransactionAtLocation(platform::Point location, float tolerance)
{
    m_tolerance = tolerance;
    m_inTransaction = true;
    m_outputImage = nullptr;
    // From the source picture's points to the Lab picture's pixels (the upload may have
    // scaled the picture down). Without a size the seed lies outside.
    const platform::Size lab = m_labImage ? m_labImage->extent().size : platform::Size(0, 0);
    // With a 4000-point picture uploaded 2000 pixels wide, x = 1000 becomes 1000 × 2000 / 4000 =
    // 500. The fallback of (-1, -1) fails the bounds test of _updateOutputImage, so such a
    // transaction adds no area.
    if (m_originalSize.width > 0 && m_originalSize.height > 0)
        m_location = platform::Point(location.x * lab.width / m_originalSize.width,
                                     location.y * lab.height / m_originalSize.height);
    else
        m_location = platform::Point(-1, -1);
    m_currentColor = m_labImage ? m_labImage->colorAtX(float(m_location.x), float(m_location.y))
                                : platform::Color::colorWithCalibratedRed(0, 0, 0, 0);
}

void ZVInstantAlphaProcessor::updateTolerance(float tolerance)
{
    m_tolerance = tolerance;
    // The seed and its colour stay; the next render repeats the colour test and the fill from the
    // same point.
    m_outputImage = nullptr;
}

void ZVInstantAlphaProcessor::endTransactionWithCommit(bool commit)
{
    // Cleared before rendering, since _updateOutputImage tells a closing commit from an open
    // preview by this flag. A rollback arrives there with flag and commit both false, builds no
    // new mask and renders the committed areas alone.
    m_inTransaction = false;
    _updateOutputImage(commit);
}

std::shared_ptr<ZVImage> ZVInstantAlphaProcessor::outputImage()
{
    // Passing false leaves the committed mask as it is, so a preview changes nothing that a
    // rollback would have to undo.
    if (!m_outputImage)
        _updateOutputImage(false);
    return m_outputImage ? m_outputImage->ZVImage() : nullptr;
}

// ---- Rendering

std::shared_ptr<ZVGPUImage> ZVInstantAlphaProcessor::newAreaMask()
{
    if (!m_colorMaskFilter || !m_labImage)
        return nullptr;
    const std::vector<float> seed = {float(m_currentColor.redComponent()), float(m_currentColor.greenComponent()),
                                     float(m_currentColor.blueComponent())};
    // The filter takes the squared tolerance: 3 is passed as 9, and -3 would act the same.
    m_colorMaskFilter->setValueForKey(platform::Value(m_tolerance * m_tolerance), u"tolerance");
    m_colorMaskFilter->setValueForKey(
        platform::Value(ZVGPUVector::vectorWithArray({platform::Value(seed[0]), platform::Value(seed[1]),
                                                      platform::Value(seed[2])})),
        u"color");
    const std::shared_ptr<ZVGPUImage> test = m_colorMaskFilter->outputImage();
    if (!test || !test->texture())
        return nullptr;

    const int width = int(test->extent().size.width);
    const int height = int(test->extent().size.height);
    std::unique_ptr<std::uint8_t[]> bytes = test->texture()->copyRGBA8FromRect(platform::Rect(0, 0, width, height), nullptr);
    if (!bytes)
        return nullptr;

    // One byte a texel of the input picture's texture, so that the mask lines up with it
    // in every pass.
    const std::shared_ptr<ZVGPUTexture2D>& input = m_inputImage->texture();
    const std::uint64_t maskWidth = input->pixelsWide();
    const std::uint64_t maskHeight = input->pixelsHigh();
    // A 101 × 50 picture in a 104 × 52 texture gets 104 × 52 = 5408 mask bytes; columns 101 to 103
    // and rows 50 and 51 stay 0. The fill writes by the test's width and height, which must not
    // exceed these dimensions.
    std::vector<std::uint8_t> mask(std::size_t(maskWidth * maskHeight), 0);
    floodfill8(bytes.get(), width * 4, mask.data(), int(maskWidth), width, height, int(m_location.x), int(m_location.y));
    bytes.reset();
    return ZVGPUImage::initWithTexture(
        ZVGPUTexture2D::initWithData(mask.data(), 8, maskWidth, maskHeight, m_inputImage->extent().size));
}

void ZVInstantAlphaProcessor::_updateOutputImage(bool commit)
{
    const platform::Size extent = m_inputImage ? m_inputImage->extent().size : platform::Size(0, 0);
    const bool inside = m_location.x >= 0 && m_location.x < extent.width && m_location.y >= 0 && m_location.y < extent.height;

    zvgpu::GPUScope scope;
    std::shared_ptr<ZVGPUImage> mask;
    if (inside && (m_inTransaction || commit)) {
        mask = newAreaMask();
        // Only the closing commit merges. An open preview draws on a picture that already lacks
        // the committed areas and needs just the new mask; a first commit has no older mask and
        // takes the new one as it is.
        if (mask && m_currentMask && commit && !m_inTransaction) {
            if (m_mixFilter) {
                m_mixFilter->setValueForKey(
                    platform::Value(ZVGPUVector::vectorWithArray({platform::Value(1.0f), platform::Value(1.0f)})),
                    u"factor");
                m_mixFilter->setInputImage(mask);
                m_mixFilter->setValueForKey(platform::Value(m_currentMask), kSecondImageKey);
                mask = m_mixFilter->outputImage();
                m_mixFilter->setInputImage(nullptr);
                m_mixFilter->setValueForKey(platform::Value(), kSecondImageKey);
            } else {
                mask = nullptr;
            }
        }
        // A mask that could not be made adds nothing: the committed areas stay.
        if (commit && mask)
            m_currentMask = mask;
        else if (!mask)
            mask = m_currentMask;
    } else {
        mask = m_currentMask;
    }

    std::shared_ptr<ZVGPUImage> result;
    if (!mask) {
        result = m_inputImage;
    } else if (m_copyAlphaFilter) {
        // Outside a transaction the mask holds the committed areas together, so it goes onto the
        // untouched input. An open preview starts from the last closed result and is not stored as
        // one, so lowering the tolerance brings pixels back.
        m_copyAlphaFilter->setInputImage(m_inTransaction && m_previousResult ? m_previousResult : m_inputImage);
        m_copyAlphaFilter->setValueForKey(platform::Value(mask), kSecondImageKey);
        result = m_copyAlphaFilter->outputImage();
        if (!m_inTransaction)
            m_previousResult = result;
        m_copyAlphaFilter->setInputImage(nullptr);
        m_copyAlphaFilter->setValueForKey(platform::Value(), kSecondImageKey);
    }
    m_outputImage = result;
}

// ---- The scan-line fill

void ZVInstantAlphaProcessor::floodfill8(std::uint8_t* data, int dataRowBytes, std::uint8_t* mask, int maskRowBytes,
                                         int width, int height, int x, int y)
{
    if (!data || !mask || x < 0 || y < 0 || x >= width || y >= height || width > zvgpu::FillStack::kMaximumSide ||
        height > zvgpu::FillStack::kMaximumSide)
        return;
    // A pixel is open while its first byte is 0; filling closes it (0xFF), so every pixel
    // is filled once however often it was pushed.
    auto isOpen = [](const std::uint8_t* row, int column) { return row[std::size_t(column) * 4] == 0; };

    m_queue.start();
    m_queue.push(x, y);
    int px = 0;
    int py = 0;
    while (m_queue.pop(&px, &py)) {
        std::uint8_t* row = data + std::size_t(py) * std::size_t(dataRowBytes);
        // With first bytes 0 0 9 0 0 and px = 3, the run is columns 3 to 4: column 2 stops the
        // walk left, the width the walk right. A popped pixel that an earlier run closed yields a
        // run of itself alone, which rewrites the same values.
        int left = px;
        while (left > 0 && isOpen(row, left - 1))
            --left;
        int right = px;
        while (right < width - 1 && isOpen(row, right + 1))
            ++right;

        std::uint8_t* maskRow = mask + std::size_t(py) * std::size_t(maskRowBytes);
        const std::uint8_t* above = py > 0 ? row - dataRowBytes : nullptr;
        const std::uint8_t* below = py < height - 1 ? row + dataRowBytes : nullptr;
        std::memset(maskRow + left, 255, std::size_t(right - left + 1));
        // Closing the run before its neighbours are looked at keeps the rows above and below from
        // pushing it again. For columns 3 to 4 this sets 8 bytes from offset 12.
        std::memset(row + std::size_t(left) * 4, 0xFF, std::size_t(right - left + 1) * 4);
        // Open pixels are pushed one by one: ten adjacent ones above give ten entries, of which
        // the first popped closes the whole stretch.
        for (int k = left; k <= right; ++k) {
            if (above && isOpen(above, k))
                m_queue.push(k, py - 1);
            if (below && isOpen(below, k))
                m_queue.push(k, py + 1);
        }
    }
    m_queue.release();
}
