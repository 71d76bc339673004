#pragma once

// The about window: the application's name and copyright line as the data source gives
// them, the version read from the application bundle ("short version (vversion)"), and
// two buttons that open documents shipped among the resources, the acknowledgements and
// the licence agreement, in the desktop's PDF viewer. A missing document opens nothing.
//
// Main thread only. The data source is not retained: one that dies reads as none.

#include <Platform/UI/Windows/WindowController.h>

#include <QLabel>
#include <QPointer>

#include <memory>

class ZVAboutController;
class ZVSolidColorView;

inline const QString ZVAboutShowAcknowledgementsAction = QStringLiteral("showAcknowledgements:");
inline const QString ZVAboutShowLicenseAgreementAction = QStringLiteral("showLicenseAgreement:");

class ZVAboutDataSource {
public:
    virtual ~ZVAboutDataSource() = default;
    virtual QString appNameForAboutController(ZVAboutController* controller) = 0;
    virtual QString copyrightTextForAboutController(ZVAboutController* controller) = 0;
};

class ZVAboutController : public platform::WindowController {
public:
    ZVAboutController();

    std::shared_ptr<ZVAboutDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<ZVAboutDataSource>& dataSource) { m_dataSource = dataSource; }

    // Fills the window: white background, name, copyright and version.
    void awakeFromNib();
    // The version field ← "%1 (v%2)" of the bundle's short version and version; the
    // field keeps the interface file's text when either is missing.
    void _showVersionInfo();

    // Open "Acknowledgements.pdf" / "LicenseAgreement.pdf" of the resources; false when
    // the document is missing or the desktop could not open it.
    bool showAcknowledgements(QObject* sender = nullptr);
    bool showLicenseAgreement(QObject* sender = nullptr);

    // ---- Outlets
    QPointer<ZVSolidColorView> _colorView;
    QPointer<QLabel> _appNameField;
    QPointer<QLabel> _copyrightField;
    QPointer<QLabel> _versionField;
    QPointer<QLabel> _iconView;

private:
    void windowDidLoad() override;

    std::weak_ptr<ZVAboutDataSource> m_dataSource;
};

namespace ZVAppKit {

// Opens a PDF document of the resources with the desktop's viewer; false when there is
// no such resource or nothing could open it.
bool openBundledPDF(const QString& name);

// Puts the window in the middle of its screen's visible frame.
void centerWindow(platform::Window* window);

}  // namespace ZVAppKit
