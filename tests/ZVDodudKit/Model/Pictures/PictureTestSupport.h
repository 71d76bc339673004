#pragma once

// A comic with a real picture store over folders of its own, and small pictures made on
// the fly. The documents' and the stable pictures' folders lie outside the temporary
// folder (paths there are recorded as original paths and may stay external): beside the
// test program, or, when the build itself lies in a temporary folder (a clone in /tmp),
// in the home folder or /var/tmp. The temporary one lies in the temporary folder.

#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pictures/ImageFile.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <ZVFoundation/Additions/NSString+ZVAdditions.h>

#include <memory>

namespace picturetest {

// A folder for test folders that the picture store does not take for a temporary one.
inline QString stableFolder()
{
    for (const QString& folder : {QCoreApplication::applicationDirPath(), QDir::homePath(), QStringLiteral("/var/tmp")}) {
        if (!ZVAdditions::isTemporaryPath(folder + u'/') && QFileInfo(folder).isWritable())
            return folder;
    }
    return QCoreApplication::applicationDirPath();
}

class PictureTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_TRUE(temporary.isValid() && stable.isValid() && documents.isValid());
        std::tie(comic, store) = newComic(QStringLiteral("first"));
    }

    // A comic whose working folder is <documents>/<name>/Images.
    std::pair<std::shared_ptr<Dodud>, std::shared_ptr<ImageManager>> newComic(const QString& name)
    {
        auto dodud = Dodud::newDodud();
        auto manager = std::make_shared<ImageManager>(dodud);
        dodud->setImageManager(manager);
        EXPECT_TRUE(manager->setWorkingImageDir(documents.filePath(name + QStringLiteral("/Images"))));
        return {dodud, manager};
    }

    // A picture file of one colour; the format follows the extension.
    static QString picture(const QString& folder, const QString& name, QColor colour, int size = 6)
    {
        QDir().mkpath(folder);
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = folder + u'/' + name;
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    std::shared_ptr<ImageFile> record(const std::shared_ptr<ImageHandle>& handle) const
    {
        return store->imageFileForID(handle->imageID());
    }

    QTemporaryDir temporary;                                                // under the temporary folder
    QTemporaryDir stable{stableFolder() + QStringLiteral("/toonfold-pictures-XXXXXX")};   // a user's folder
    QTemporaryDir documents{stableFolder() + QStringLiteral("/toonfold-documents-XXXXXX")};
    std::shared_ptr<Dodud> comic;
    std::shared_ptr<ImageManager> store;
};

}  // namespace picturetest
