#pragma once

// A named, ordered list of GPU filters with their parameter values, read from a chain
// file (a property list, plain or enciphered: "Filters", the filter entries in order, and
// "Parameters", which option sets which parameter of which filter). The filter objects
// are made once, when the chain is loaded, and reused by every application; each
// application first puts back the parameter values the file gave them, so that what one
// picture's options set never reaches the next picture.
//
// A chain is not safe for two applications at once: FilterFactory serialises them.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ZVGPUFilter;
class ZVGPUImage;
class ZVImage;

class FilterChain : public platform::Object {
public:
    // init: the empty chain, named "None", with no filters of its own (it applies the
    // options' corrections and colour effects alone).
    FilterChain();
    // initWithContentsOfFile: the chain of the file; a file that cannot be read gives a
    // chain of that name with no filters and no parameters.
    explicit FilterChain(const QString& path);
    ~FilterChain() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    static std::shared_ptr<FilterChain> filterChainWithContentsOfFile(const QString& path);
    // Makes sure the filter classes that chains name are registered (the GPU kit's and
    // the presets) before any chain is loaded; idempotent.
    static void initialize();

    // A file below the resources' "Filters" folder is named by its path below it without
    // the extension ("Comic/Pen"); any other file by its base name.
    static QString nameForChainFile(const QString& path);

    const QString& name() const { return _name; }
    // The option names of "Parameters"; whether it has the option.
    QStringList parameters() const;
    bool hasParameter(const QString& option) const;
    // The chain's filters as loaded, in file order.
    const std::vector<std::shared_ptr<ZVGPUFilter>>& filters() const { return _chain; }

    // The picture through the options' corrections, the chain's filters and the options'
    // colour effects (see filtersToRunWithOptions). The picture itself when it cannot be
    // taken to the GPU or a filter fails (logged): a failed filter never loses the photo.
    std::shared_ptr<ZVImage> filterImage(const std::shared_ptr<ZVImage>& image, const platform::ValueMap& options);

    // ---- The steps of filterImage
    // The picture's upright bitmap on the GPU; null (logged) when it has none.
    std::shared_ptr<ZVGPUImage> zvimageToZVGPUImage(ZVImage& image);
    // The filters' parameters put back to the file's values, then the options of
    // "Parameters" set on them ("inputDPI" times the scale of the GPU copy's pixels to
    // the picture's points).
    void applyParameters(const platform::ValueMap& options, float scale);
    // In order, each new filter after its defaults: colour controls (brightness,
    // saturation, contrast), sharpen luminance, exposure, Gaussian blur, the chain's
    // filters, colour invert, colour monochrome, each only when its option is there.
    std::vector<std::shared_ptr<ZVGPUFilter>> filtersToRunWithOptions(const platform::ValueMap& options) const;
    // Runs the filters one after the other from the picture; null when one gives no
    // picture or raises (logged); the picture converted back for an empty list. The
    // extent is not used.
    std::shared_ptr<ZVImage> processImage(const std::shared_ptr<ZVGPUImage>& image,
                                          const std::vector<std::shared_ptr<ZVGPUFilter>>& filters,
                                          const platform::Rect& extent);

    QString description() const override;

private:
    void initChain();

    platform::Value _dict;                               // the file's property list; nil when none
    std::vector<std::shared_ptr<ZVGPUFilter>> _chain;
    std::vector<platform::ValueMap> _fileParameters;     // each filter's parameters as loaded
    QString _name;
};
