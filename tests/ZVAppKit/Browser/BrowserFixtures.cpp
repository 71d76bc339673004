#include "BrowserFixtures.h"

#include <Platform/Core/Bundle.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>
#include <tests/support/TestPaths.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <stdexcept>

namespace tftest {

QString photoPath(const QString& name)
{
    return tftest::photosPath(name);
}

std::vector<BrowserItem> photoItems()
{
    std::vector<BrowserItem> items;
    for (const QString& file : tftest::photoFiles()) {
        auto image = platform::Image::imageWithContentsOfFile(file);
        // Failing here names the unreadable file, instead of leaving a null image to upset a later
        // test.
        if (!image)
            throw std::runtime_error("tests: cannot read the photo " + file.toStdString());
        items.push_back({std::move(image), QFileInfo(file).completeBaseName()});
    }
    return items;
}

std::vector<BrowserItem> shippedArtItems()
{
    std::vector<BrowserItem> items;
    const QString resources = platform::Bundle::mainBundle().resourcePath();
    for (const QString& group : {QStringLiteral("Stamps"), QStringLiteral("Textures")}) {
        QStringList files;
        QDirIterator it(resources + QLatin1Char('/') + group, {QStringLiteral("*.png")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        // QDirIterator promises no order, so sorting keeps item indexes stable between runs; all
        // stamps still come before the textures.
        files.sort();
        for (const QString& file : files)
            items.push_back({platform::Image::imageWithContentsOfFile(file), QFileInfo(file).completeBaseName()});
    }
    return items;
}

std::optional<bool> RecordingDelegate::imageBrowserWriteItems(ZVImageBrowser&, const std::vector<std::size_t>& items,
                                                              platform::Pasteboard& pasteboard)
{
    // Logged before the refusal check, so a refused request is recorded too, while the pasteboard
    // stays untouched.
    written.push_back(items);
    if (!writes)
        return false;
    QStringList indexes;
    for (std::size_t i : items)
        indexes << QString::number(i);
    pasteboard.clearContents();
    // Items 0 and 2 are written as "0,2", which lets a test read back what was dragged.
    pasteboard.setStringForType(indexes.join(QLatin1Char(',')), QStringLiteral("com.example.browser-items"));
    return true;
}

CountingTarget::CountingTarget(const QStringList& commands)
{
    for (const QString& command : commands)
        registerAction(command, [this, command](QObject*) {
            // The first call creates the entry at zero, so a command that never arrives has no key
            // in the map.
            ++counts[command];
            order << command;
        });
}

platform::Event keyEvent(int qtKey, const QString& text, QWidget* window)
{
    return platform::Event::keyEvent(platform::EventType::KeyDown, text, qtKey, 0, platform::Event::currentTimestamp(),
                                     window);
}

}  // namespace tftest
