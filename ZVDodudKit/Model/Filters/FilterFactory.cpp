/*
 * Maps chain names to filter chains for the whole process and runs pictures through them. The
 * first lookup fills the map from the asset catalogue; later ones reuse it until loadFilters is
 * called again. applyFilterNamed first completes the name, then looks it up and filters while
 * holding the registry's lock. The lock has to be recursive because that path takes it again in
 * availableFilters and, on first use, once more in loadFilters.
 */
#include <ZVDodudKit/Model/Filters/FilterFactory.h>

#include <ZVDodudKit/Model/Assets/HVBundledAssetsManager.h>
#include <ZVDodudKit/Model/Filters/FilterChain.h>

#include <QStringList>

#include <mutex>
#include <optional>

namespace {

const QString kNoneName = QStringLiteral("None");

struct Registry {
    std::recursive_mutex lock;   // the lock on the factory: lookups and applications
    // Empty until the first load, so a catalogue without filters gives a loaded, empty map and is
    // not scanned again.
    std::optional<QMap<QString, std::shared_ptr<FilterChain>>> chains;
    std::shared_ptr<FilterChain> empty;
};

Registry& registry()
{
    static Registry* r = new Registry;   // lives until the process ends
    return *r;
}

}  // namespace

void FilterFactory::loadFilters()
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // Filled aside and moved in at the end, so a reload replaces the whole map and drops names the
    // catalogue no longer has.
    QMap<QString, std::shared_ptr<FilterChain>> chains;
    HVBundledAssetsManager& catalogue = *HVBundledAssetsManager::sharedBundledAssetsManager();
    const long collections = catalogue.countOfCollectionsOfAssetsOfType(HVBundledAssetsManager::FilterAssets);
    for (long collection = 0; collection < collections; ++collection) {
        for (const QString& path : catalogue.pathsForAssetsOfType(HVBundledAssetsManager::FilterAssets, collection)) {
            if (path == kNoneName)
                continue;
            const std::shared_ptr<FilterChain> chain = FilterChain::filterChainWithContentsOfFile(path);
            chains.insert(chain->name(), chain);
        }
    }
    r.chains = std::move(chains);
}

QMap<QString, std::shared_ptr<FilterChain>> FilterFactory::availableFilters()
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (!r.chains)
        loadFilters();
    // Made here and not in loadFilters, so applyFilterNamed can use r.empty without a check once
    // it has called this method.
    if (!r.empty)
        r.empty = std::make_shared<FilterChain>();
    return *r.chains;
}

std::shared_ptr<FilterChain> FilterFactory::emptyChain()
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (!r.empty)
        availableFilters();
    return r.empty;
}

QString FilterFactory::filterNameForName(const QString& name)
{
    if (name == kNoneName || name.split(u'/', Qt::SkipEmptyParts).size() >= 2)
        return name;
    // Worked out once and then kept. Empty path parts are skipped, so a collection path ending in
    // "Comic/" still gives "Comic".
    static const QString legacyCollection = [] {
        const QStringList collections =
            HVBundledAssetsManager::sharedBundledAssetsManager()->collectionsOfAssetsOfType(HVBundledAssetsManager::FilterAssets);
        const QString last = collections.isEmpty() ? QString() : collections.last();
        return last.section(u'/', -1, -1, QString::SectionSkipEmpty);
    }();
    return legacyCollection.isEmpty() ? name : legacyCollection + u'/' + name;
}

std::shared_ptr<ZVImage> FilterFactory::applyFilterNamed(const QString& name, const std::shared_ptr<ZVImage>& image,
                                                         const platform::ValueMap& options)
{
    const QString mapped = filterNameForName(name);
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    const QMap<QString, std::shared_ptr<FilterChain>> chains = availableFilters();
    if (const std::shared_ptr<FilterChain> chain = chains.value(mapped))
        return chain->filterImage(image, options);
    if (!options.isEmpty())
        return r.empty->filterImage(image, options);
    return image;
}

bool FilterFactory::filterNamedHasParameter(const QString& name, const QString& option)
{
    // The returned map is a copy, and the chain's shared pointer keeps it alive should a reload
    // replace the registry's map meanwhile.
    const std::shared_ptr<FilterChain> chain = availableFilters().value(filterNameForName(name));
    return chain && chain->hasParameter(option);
}
