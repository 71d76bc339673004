/*
 * Builds the About and license agreement dialogs in code and registers each builder under its
 * interface name. A builder creates the window, lays out its content, then gives the window to the
 * loader and ties the controls to controller outlets and actions. The outlets come last because
 * they need the finished widgets.
 */
#include <ZVAppKit/Interfaces/AboutInterfaces.h>

#include <ZVAppKit/About/ZVAboutController.h>
#include <ZVAppKit/About/ZVAppController.h>
#include <ZVAppKit/Views/ZVSolidColorView.h>

#include <Platform/Graphics/Color.h>
#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Windows/Window.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZVAppKit {

namespace {

constexpr unsigned kDialogStyle = platform::TitledWindowMask | platform::ClosableWindowMask;

// The scale multiplies the label's default font size, so the text follows the application font: a
// 10-point default gives 16 points at 1.6. The bold flag also picks the darker of the two text
// colours.
QLabel* centredLabel(const QString& text, double scale, bool bold)
{
    auto* label = new QLabel(text);
    // Plain text keeps characters such as < and & literal instead of letting Qt detect markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(bold);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    // Dark text on the white background whatever the palette.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, bold ? QColor(20, 20, 20) : QColor(90, 90, 90));
    label->setPalette(palette);
    return label;
}

// "ZVAbout": on a white area, the icon, the name, the version and the copyright line,
// centred; the two document buttons at the bottom.
void buildAbout(platform::InterfaceLoader& load)
{
    auto* window = new platform::Window(platform::Rect(0, 0, 340, 320), kDialogStyle, Qt::Dialog);
    window->setWindowTitle(load.localized(QStringLiteral("About")));
    auto* colorView = new ZVSolidColorView();
    colorView->setColor(platform::Color::whiteColor());
    // Constructed on colorView, the layout makes that view the parent of each widget added to it,
    // so the widgets need no parent of their own.
    auto* column = new QVBoxLayout(colorView);
    column->setContentsMargins(24, 24, 24, 18);
    column->setSpacing(6);
    column->addStretch(1);
    auto* icon = new QLabel();
    icon->setFixedSize(96, 96);
    icon->setAlignment(Qt::AlignCenter);
    // Null when the application has set no icon. The label is then hidden and takes no room in the
    // layout, but it still exists for the _iconView outlet.
    const QIcon appIcon = QApplication::windowIcon();
    if (!appIcon.isNull())
        icon->setPixmap(appIcon.pixmap(96, 96));
    else
        icon->hide();   // no empty square above the name
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    auto* name = centredLabel(QStringLiteral("Toonfold"), 1.6, true);
    column->addWidget(name);
    auto* version = centredLabel(load.localized(QStringLiteral("Version")), 1.0, false);
    column->addWidget(version);
    column->addStretch(1);
    auto* copyright = centredLabel(QString(), 0.85, false);
    column->addWidget(copyright);
    column->addSpacing(10);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    auto* acknowledgements = new QPushButton(load.localized(QStringLiteral("Acknowledgements")));
    buttons->addWidget(acknowledgements);
    auto* license = new QPushButton(load.localized(QStringLiteral("License Agreement")));
    buttons->addWidget(license);
    // Nesting the row in the column also gives the two buttons colorView as their parent; until
    // here they have none.
    column->addLayout(buttons);
    window->setContentView(colorView);
    window->resize(340, 320);

    load.addTopLevelObject(window);
    load.connectOutlet(&platform::WindowController::setWindow, window);
    load.connectOutlet(&ZVAboutController::_colorView, colorView);
    load.connectOutlet(&ZVAboutController::_iconView, icon);
    load.connectOutlet(&ZVAboutController::_appNameField, name);
    load.connectOutlet(&ZVAboutController::_versionField, version);
    load.connectOutlet(&ZVAboutController::_copyrightField, copyright);
    load.connectAction(acknowledgements, ZVAboutShowAcknowledgementsAction);
    load.connectAction(license, ZVAboutShowLicenseAgreementAction);
}

// "LicenseAgreement": the request to read and accept the agreement, a button that opens
// the agreement in the PDF viewer, Decline and Accept.
void buildLicenseAgreement(platform::InterfaceLoader& load)
{
    // Without the closable flag that the About window carries, the style asks for no close button,
    // which leaves Decline and Accept as the answers the dialog offers.
    auto* window = new platform::Window(platform::Rect(0, 0, 460, 180), platform::TitledWindowMask, Qt::Dialog);
    window->setWindowTitle(load.localized(QStringLiteral("License Agreement")));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    auto* text = new QLabel(load.localized(QStringLiteral(
        "Please read the license agreement. By clicking Accept you agree to its terms.")));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The stretch factor gives the text all spare height, so the button row stays at the bottom.
    column->addWidget(text, 1);
    auto* buttons = new QHBoxLayout();
    auto* view = new QPushButton(load.localized(QStringLiteral("Read the Agreement…")));
    buttons->addWidget(view);
    // Pushes Decline and Accept to the right edge, apart from the button that only opens the
    // agreement.
    buttons->addStretch(1);
    auto* decline = new QPushButton(load.localized(QStringLiteral("Decline")));
    buttons->addWidget(decline);
    auto* accept = new QPushButton(load.localized(QStringLiteral("Accept")));
    accept->setDefault(true);
    buttons->addWidget(accept);
    column->addLayout(buttons);
    window->setContentView(content);
    window->resize(460, 180);

    load.addTopLevelObject(window);
    // Despite its name, the _pdfWindow outlet receives this dialog; the agreement itself is opened
    // separately by openBundledPDF.
    load.connectOutlet(&ZVAppController::_pdfWindow, window);
    // This button needs no controller, so it is connected directly rather than by an action name.
    // It neither answers nor closes the dialog, and the connection ends with the button.
    QObject::connect(view, &QPushButton::clicked, view, [] { openBundledPDF(QStringLiteral("LicenseAgreement")); });
    load.connectAction(decline, ZVAgreementDeclinedAction);
    load.connectAction(accept, ZVAgreementAcceptedAction);
}

}  // namespace

// Call this before either interface is loaded, since the names given here are what the builders
// are found by.
void registerAboutInterfaces()
{
    platform::InterfaceRegistry& registry = platform::InterfaceRegistry::shared();
    registry.registerInterface(QStringLiteral("ZVAbout"), buildAbout);
    registry.registerInterface(QStringLiteral("LicenseAgreement"), buildLicenseAgreement);
}

}  // namespace ZVAppKit
