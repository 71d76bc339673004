/*
 * Makes a template object from a package folder by reading its preview picture, and answers
 * questions about that package. Objects come from templateWithURL, which gives null when neither
 * preview can be decoded. Title, URL and picture are set once, in the constructor.
 */
#include <Application/UI/Chooser/DodudTemplate.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVFoundation/Services/ZVReferrerCenter.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/ClassInfo.h>
#include <Platform/UI/Images/Image.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

DodudTemplate::DodudTemplate(QString title, QUrl url, std::shared_ptr<platform::Image> thumbnail)
    : m_title(std::move(title)), m_fileURL(std::move(url)), m_thumbnail(std::move(thumbnail))
{
}

DodudTemplate::~DodudTemplate()
{
    // Clears what the referrer center holds for this address, so that no entry outlives the
    // object.
    ZVReferrerCenter::defaultCenter().removeAllReferrersToObject(this);
}

const platform::ClassInfo& DodudTemplate::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<DodudTemplate, platform::Object>("DodudTemplate").build();
    return info;
}

std::shared_ptr<DodudTemplate> DodudTemplate::templateWithURL(const QUrl& url)
{
    const QDir package(url.toLocalFile());
    std::shared_ptr<platform::Image> thumbnail;
    // The order matters: the first picture that decodes wins, so a damaged PNG still lets the TIFF
    // be used.
    for (const char* name : {"QuickLook/Thumbnail.png", "QuickLook/Thumbnail.tiff"}) {
        // Read straight from the file: a preview needs no format probing, frames or
        // resolution (the chooser lists hundreds of them). A missing one fails to open.
        QImageReader reader(package.filePath(QString::fromLatin1(name)));
        const QImage picture = reader.read();
        if (!picture.isNull()) {
            thumbnail = platform::Image::imageWithCGImage(picture);
            break;
        }
    }
    if (!thumbnail)
        return nullptr;
    // Only the last extension is dropped: "Two.Panels.tftemplate" gives "Two.Panels".
    return std::make_shared<DodudTemplate>(QFileInfo(package.path()).completeBaseName(), url, std::move(thumbnail));
}

bool DodudTemplate::isScript() const
{
    // Looked up again at each call; the answer is not kept.
    return Dodud::indexXMLForPath(path()).isNull();
}

QString DodudTemplate::imageTitle() const
{
    // The title doubles as the key of the string table.
    return platform::Bundle::mainBundle().localizedString(m_title);
}

QString DodudTemplate::description() const
{
    return QStringLiteral("<%1:%2 %3 %4>")
        .arg(className(), QStringLiteral("0x%1").arg(quintptr(this), 0, 16), m_title, m_fileURL.toString());
}
