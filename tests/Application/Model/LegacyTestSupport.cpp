/*
 * Turns a piece of XML or a fixture folder into an opened comic. The text is written to a file in
 * a new folder, the folder is packed into an archive, and the archive is unpacked into another
 * folder, from which the model is read. `Opened` carries the result with its warnings, its error
 * and the unpacked folder. The folders all come from `newFolder` and belong to the test object, so
 * their paths are good until the test ends.
 */
#include "LegacyTestSupport.h"

#include <Application/Model/Dodud/Dodud+XMLAdditions.h>

#include <ZVFoundation/Archive/ZVTarchive.h>

#include <tests/support/TestPaths.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace legacytest {

QStringList Opened::warningDescriptions() const
{
    QStringList descriptions;
    for (const auto& warning : warnings)
        descriptions << warning.value(QStringLiteral("description")).toString();
    return descriptions;
}

QString LegacyTest::newFolder()
{
    // `QTemporaryDir` deletes its folder when destroyed, so it is kept in the fixture; as a local
    // it would take the folder away before the caller used the path.
    m_folders.push_back(std::make_unique<QTemporaryDir>());
    EXPECT_TRUE(m_folders.back()->isValid());
    return m_folders.back()->path();
}

QString LegacyTest::copyOfFixture(const QString& name)
{
    const QString source = tftest::sourcePath(QStringLiteral("tests/fixtures/legacy/") + name);
    const QString copy = newFolder();
    // Without the `Hidden` flag names that begin with a dot would be left out of the copy.
    QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = copy + QLatin1Char('/') + QDir(source).relativeFilePath(path);
        // `QFile::copy` makes no folders, so those of the fixture have to be made as they are met.
        if (QFileInfo(path).isDir())
            QDir().mkpath(target);
        else
            EXPECT_TRUE(QFile::copy(path, target)) << path.toStdString();
    }
    return copy;
}

QString LegacyTest::folderWithXML(const QByteArray& xml, const QString& fileName)
{
    const QString folder = newFolder();
    QFile file(folder + QLatin1Char('/') + fileName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is closed, and its buffer written out, when the function returns, which is before
    // `openFolder` packs the folder.
    file.write(xml);
    return folder;
}

Opened LegacyTest::openFolder(const QString& folder)
{
    // Packed and unpacked as the first version's files are.
    const QString archive = newFolder() + QStringLiteral("/Comic.tfc");
    // Packing and unpacking report here, so that `opened.error` holds nothing but the outcome of
    // the reading.
    platform::Error error;
    EXPECT_TRUE(ZVTarchive::archivePath(folder, archive, nullptr, nullptr, &error)) << error.localizedDescription().toStdString();
    Opened opened;
    opened.unpacked = newFolder();
    EXPECT_TRUE(ZVTarchive::unarchivePath(archive, opened.unpacked, nullptr, &error)) << error.localizedDescription().toStdString();
    opened.dodud = ToonfoldModel::dodudFromLegacyFolder(opened.unpacked, archive, &opened.warnings, &opened.error, &opened.missing);
    return opened;
}

QByteArray LegacyTest::comic(const QByteArray& pages, const QByteArray& stylesheet, const QByteArray& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dodud>\n<stylesheet>" + stylesheet + "</stylesheet>\n<attributes>"
        + attributes + "</attributes>\n<pages>" + pages + "</pages>\n</dodud>\n";
}

QByteArray LegacyTest::page(const QByteArray& elements, const QByteArray& oid)
{
    return "<element type=\"page\" oid=\"" + oid + "\" x=\"0\" y=\"0\" w=\"595\" h=\"842\"><elements>" + elements
        + "</elements></element>";
}

}  // namespace legacytest
