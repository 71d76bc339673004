#include <ZVAppKit/About/ZVAboutController.h>

#include <ZVAppKit/Views/ZVSolidColorView.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Graphics/Color.h>
#include <Platform/UI/Windows/Window.h>
#include <Platform/UI/Workspace/Workspace.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <QUrl>

namespace ZVAppKit {

bool openBundledPDF(const QString& name)
{
    // The name comes without its extension. The result is a plain path, and fromLocalFile turns it
    // into a file URL, escaping characters such as '#'.
    const QString path = platform::Bundle::mainBundle().pathForResource(name, QStringLiteral("pdf"));
    if (path.isEmpty()) {
        ZV_WARN(QStringLiteral("no document '%1.pdf' among the resources").arg(name));
        return false;
    }
    return platform::Workspace::openURL(QUrl::fromLocalFile(path));
}

void centerWindow(platform::Window* window)
{
    if (!window)
        return;
    const platform::Rect visible = window->screenVisibleFrame();
    platform::Rect frame = window->frame();
    if (visible.size.width <= 0 || visible.size.height <= 0)
        return;
    // With a visible frame at (0, 40) of 1920 × 1040 and a window of 400 × 300, the origin becomes
    // (760, 410). A window larger than the screen hangs over equally on both sides.
    frame.origin.x = visible.origin.x + (visible.size.width - frame.size.width) / 2;
    frame.origin.y = visible.origin.y + (visible.size.height - frame.size.height) / 2;
    window->setFrameOrigin(frame.origin);
}

}  // namespace ZVAppKit

ZVAboutController::ZVAboutController()
    : platform::WindowController(QStringLiteral("ZVAbout"))
{
    registerAction(ZVAboutShowAcknowledgementsAction, [this](QObject* sender) { showAcknowledgements(sender); });
    registerAction(ZVAboutShowLicenseAgreementAction, [this](QObject* sender) { showLicenseAgreement(sender); });
}

void ZVAboutController::windowDidLoad()
{
    awakeFromNib();
    ZVAppKit::centerWindow(window());
}

void ZVAboutController::awakeFromNib()
{
    if (_colorView)
        _colorView->setColor(platform::Color::whiteColor());
    // Locked once, so both texts come from the same source. Without a source the labels keep their
    // text, while the version is still filled in.
    const std::shared_ptr<ZVAboutDataSource> source = dataSource();
    if (source && _appNameField)
        _appNameField->setText(source->appNameForAboutController(this));
    if (source && _copyrightField)
        _copyrightField->setText(source->copyrightTextForAboutController(this));
    _showVersionInfo();
}

void ZVAboutController::_showVersionInfo()
{
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    const QString shortVersion = bundle.objectForInfoDictionaryKey(platform::CFBundleShortVersionStringKey).toString();
    const QString version = bundle.objectForInfoDictionaryKey(platform::CFBundleVersionKey).toString();
    if (shortVersion.isEmpty() || version.isEmpty() || !_versionField)
        return;
    // "2.1" and "2140" give "2.1 (v2140)".
    _versionField->setText(QStringLiteral("%1 (v%2)").arg(shortVersion, version));
}

bool ZVAboutController::showAcknowledgements(QObject*)
{
    return ZVAppKit::openBundledPDF(QStringLiteral("Acknowledgements"));
}

bool ZVAboutController::showLicenseAgreement(QObject*)
{
    return ZVAppKit::openBundledPDF(QStringLiteral("LicenseAgreement"));
}
