/*
 * Renders pages by having a print view draw them as PDF and then drawing that PDF into a bitmap of
 * the wanted size. initializeUI() loads the resolution menu and selects an item, beginExport()
 * builds one view for that resolution, generateImageDataForPage() reuses it for page after page,
 * and endExport() releases it. _selectedDpi is an index into _dpiItems, or -1 when the menu is
 * empty, and a resolution of 0 stands for none fixed.
 */
#include <Application/Exporters/PDF/PDFFormatExporter.h>

#include <Application/Exporters/Bitmap/BitmapFormatExporter.h>
#include <Application/Exporters/Printing/RVPrintView.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Images/ZVImageRep.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/Graphics/BlendMode.h>
#include <Platform/Graphics/GraphicsContext.h>

namespace {

QList<PDFFormatExporter::MenuItem> menuItems(const platform::Value& list)
{
    QList<PDFFormatExporter::MenuItem> items;
    for (const platform::Value& entry : list.toList()) {
        const platform::ValueMap& item = entry.toMap();
        // Entries without a numeric tag are left out, so an index in the result can differ from
        // the position in the property list: with tags 0, none and 150, the item for 150 has index
        // 1.
        if (item.value(QStringLiteral("tag")).isNumber())
            items.append({item.value(QStringLiteral("title")).toString(), item.value(QStringLiteral("tag")).toInt()});
    }
    return items;
}

}  // namespace

PDFFormatExporter::~PDFFormatExporter() = default;

const platform::ClassInfo& PDFFormatExporter::staticClassInfo()
{
    static const platform::ClassInfo info(QStringLiteral("PDFFormatExporter"), &Exporter::staticClassInfo(), nullptr);
    return info;
}

void PDFFormatExporter::initializeUI()
{
    Exporter::initializeUI();
    const QString path = platform::Bundle::mainBundle().pathForResource(QStringLiteral("Interfaces/") + nibName(),
                                                                        QStringLiteral("plist"));
    if (!path.isEmpty())
        _dpiItems = menuItems(platform::PropertyListSerialization::propertyListWithContentsOfFile(path).toMap().value(
            QStringLiteral("ResolutionMenu")));
    // Selects a valid index, or -1, before the stored value is looked up, because
    // selectResolution() leaves the selection alone when it finds no match.
    _selectedDpi = _dpiItems.isEmpty() ? -1 : 0;
    // A stored resolution that no item has leaves the first item (no fixed resolution).
    auto& defaults = platform::UserDefaults::standard();
    // A null key means that the class stores no resolution. Checking for a number keeps an absent
    // or unusable value from being looked up as a tag.
    if (!dpiPreferenceKey().isNull() && defaults.objectForKey(dpiPreferenceKey()).isNumber())
        selectResolution(int(defaults.integerForKey(dpiPreferenceKey())));
}

int PDFFormatExporter::dpi() const
{
    // The result is 0 both for an empty menu and for an item tagged 0; callers treat the two
    // alike.
    return _selectedDpi < 0 ? 0 : _dpiItems[_selectedDpi].tag;
}

// If two items share a tag, the first one is selected.
bool PDFFormatExporter::selectResolution(int tag)
{
    for (int i = 0; i < _dpiItems.size(); ++i) {
        if (_dpiItems[i].tag == tag) {
            _selectedDpi = i;
            return true;
        }
    }
    return false;
}

bool PDFFormatExporter::beginExport()
{
    const int resolution = dpi();
    // A new view is made for each export, so it follows the resolution and page size of the
    // moment. It exists before the base class begins, ready for any page drawn from then on.
    _view.reset();
    const platform::Size size = dodud()->pageRect().size;
    if (resolution != 0) {
        if (!dpiPreferenceKey().isNull())
            platform::UserDefaults::standard().setInteger(dpiPreferenceKey(), resolution);
        _view = std::make_shared<RVPrintView>(dodud(), size, resolution, nullptr, nullptr);
    } else {
        _view = std::make_shared<RVPrintView>(dodud(), size, nullptr, nullptr);
    }
    return Exporter::beginExport();
}

void PDFFormatExporter::endExport()
{
    // From here generateImageDataForPage() makes a view of its own for each call again.
    _view.reset();
    Exporter::endExport();
}

QByteArray PDFFormatExporter::generateImageDataForPage(const std::shared_ptr<Page>& page, int format, float quality,
                                                       int dpi, platform::Size destinationSize)
{
    // Outside an export the page is drawn by a view of the chosen resolution made for it.
    std::shared_ptr<RVPrintView> view = _view;
    if (!view) {
        const platform::Size size = dodud()->pageRect().size;
        // this-> is needed because the parameter dpi hides the method. The method's value sets the
        // view's resolution, while the parameter goes to the encoder.
        const int resolution = this->dpi();
        view = resolution != 0 ? std::make_shared<RVPrintView>(dodud(), size, resolution, nullptr, nullptr)
                               : std::make_shared<RVPrintView>(dodud(), size, nullptr, nullptr);
    }
    QImage bitmap;
    {
        // The page has to be set before the view is asked for data, since the view is shared by
        // all pages of an export. The inner block releases the PDF data and both images before
        // encoding starts, so they do not add to its memory use.
        view->setCurrentPage(page);
        const QByteArray pdf = view->dataWithPDFInsideRect(dodud()->pageRect());
        const std::shared_ptr<ZVImage> picture = pdf.isEmpty() ? nullptr : ZVImage::initWithData(pdf);
        const std::shared_ptr<ZVImage> target = ZVImage::initWithCGSize(destinationSize);
        if (picture && target) {
            // lockFocus() and unlockFocus() must stay paired, so the unlock sits outside the test
            // for a context. The picture is read after the unlock, when drawing has ended.
            target->lockFocus();
            if (platform::GraphicsContext* context = platform::GraphicsContext::current()) {
                context->setInterpolationQuality(platform::InterpolationQuality::High);
                picture->drawInRect(platform::Rect(platform::Point(0, 0), destinationSize),
                                    {{ZVImageDrawingBlendModeKey, platform::Value(int(platform::BlendMode::Copy))},
                                     {ZVImageDrawingAlphaKey, platform::Value(1.0)},
                                     {ZVImageDrawingHighQualityKey, platform::Value(true)}});
            }
            target->unlockFocus();
            bitmap = target->CGImage();
        }
        // What the page decoded and derived for drawing is not needed by the next one.
        ZVImageRep::clearImageRepCache();
        if (page)
            page->purge();
    }
    // Covers an empty PDF, PDF data that gives no image and a target that could not be made: each
    // leaves the bitmap null. Empty data tells the caller that the page failed.
    if (bitmap.isNull()) {
        ZV_ERROR(QStringLiteral("couldn't draw the page into a picture"));
        return {};
    }
    platform::Error error;
    QByteArray data = BitmapFormatExporter::encodePicture(bitmap, format, quality, dpi, &error);
    if (data.isEmpty())
        ZV_ERROR(QStringLiteral("couldn't encode the page: %1").arg(error.localizedDescription()));
    return data;
}
