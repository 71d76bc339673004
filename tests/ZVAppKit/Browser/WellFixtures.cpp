/*
 * Implements a model whose one property can be observed and undone, and a delegate that serves
 * pictures from lists of file paths. A write to the model is counted, registered for undo and then
 * announced under its key, which is how a bound well hears of it. The delegate builds its standard
 * lists by scanning folders and loads a picture when it is first asked for.
 */
#include "WellFixtures.h"

#include <Platform/Core/Bundle.h>
#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/KeyValueCoding.h>
#include <tests/support/TestPaths.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace tftest {

const platform::ClassInfo& TextureSettings::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<TextureSettings, platform::Object>("TextureSettings")
        .property("texture", &TextureSettings::texture, &TextureSettings::setTexture)
        .build();
    return info;
}

// Counts even a write of an equal value. An undo calls this method again, so it adds a write and
// registers the opposite step in its turn.
void TextureSettings::setTexture(platform::Value texture)
{
    ++writes;
    if (m_undo) {
        const platform::Value old = m_texture;
        // shared_from_this needs the object to be held by a shared_ptr, so a model with an undo
        // manager must be made with make_shared or the like.
        m_undo->registerUndo(std::static_pointer_cast<TextureSettings>(shared_from_this()),
                             [old](TextureSettings& s) { s.setTexture(old); });
    }
    changeValueForKey(u"texture", [&] { m_texture = std::move(texture); });
}

CollectionsDelegate::CollectionsDelegate(std::vector<Collection> c) : collections(std::move(c)) {}

std::vector<Collection> CollectionsDelegate::standardCollections()
{
    std::vector<Collection> result;
    Collection photos{QStringLiteral("Photos"), {}};
    for (const QString& file : tftest::photoFiles())
        photos.paths.push_back(file);
    result.push_back(photos);
    const QString resources = platform::Bundle::mainBundle().resourcePath();
    for (const QString& group : {QStringLiteral("Stamps"), QStringLiteral("Textures")}) {
        Collection c{group, {}};
        QStringList files;
        QDirIterator it(resources + QLatin1Char('/') + group, {QStringLiteral("*.png")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        // A directory iterator promises no order, and the indexes of the items must not change
        // from run to run.
        files.sort();
        for (const QString& f : files)
            c.paths.push_back(f);
        result.push_back(c);
    }
    return result;
}

std::shared_ptr<platform::Image> CollectionsDelegate::imageCollectionWellImageForCollectionAtIndex(ZVImageCollectionWell& w,
                                                                                                 long long c)
{
    // The first item stands for the whole collection, so the collection must not be empty.
    return imageCollectionWellImageForItemAtIndex(w, 0, c);
}

QString CollectionsDelegate::imageCollectionWellLabelForItemAtIndex(ZVImageCollectionWell&, long long item, long long c)
{
    return QFileInfo(collections[std::size_t(c)].paths[std::size_t(item)]).completeBaseName();
}

std::shared_ptr<platform::Image> CollectionsDelegate::imageCollectionWellImageForItemAtIndex(ZVImageCollectionWell&,
                                                                                           long long item, long long c)
{
    const QString& path = collections[std::size_t(c)].paths[std::size_t(item)];
    // The lookup inserts an empty entry for a new path, and the reference lets the load fill it in
    // place. A load that gives null leaves the entry empty, so the next request tries again.
    std::shared_ptr<platform::Image>& picture = m_pictures[path];
    if (!picture)
        picture = platform::Image::imageWithContentsOfFile(path);
    return picture;
}

}  // namespace tftest
