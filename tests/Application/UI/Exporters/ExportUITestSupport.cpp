/*
 * Builds the comics for the export tests and drives the export's windows as a user would. The save
 * panel is answered through its QFileDialog, and accepting it runs the export before the helper
 * returns. A test that wants to act during an export therefore sets up a whenLabelReads timer
 * first, which fires while the export pumps events. Stored settings are shared by the whole
 * process, so tests clear them before and after.
 */
#include <tests/Application/UI/Exporters/ExportUITestSupport.h>

#include <Application/UI/Exporters/WindowExporterSheets.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Panels/FilePanel.h>

#include <tests/support/TestPaths.h>

#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace exportuitest {

std::shared_ptr<Dodud> comicWithPages(int count, platform::Size pageSize)
{
    PageFormat format;
    format.setSize(pageSize);
    auto comic = Dodud::newDodudWithPageFormat(format);
    const QColor tints[] = {QColor(246, 196, 66), QColor(120, 180, 230), QColor(230, 120, 110), QColor(140, 200, 130)};
    for (int i = 0; i < count; ++i) {
        // The page's drawn picture is only its thumbnail; the page itself stays blank. Numbers
        // start at 1, and the four tints repeat, so page 5 has the colour of page 1.
        auto page = comic->newPage();
        // A thumbnail like the document's: the page with two panels and its number.
        QImage picture(80, 120, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(tints[i % 4]);
        painter.drawRect(8, 8, 64, 50);
        painter.drawRect(8, 64, 64, 48);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 20, QFont::Bold));
        painter.drawText(QRect(8, 8, 64, 50), Qt::AlignCenter, QString::number(i + 1));
        // Painting must end before the image is handed on, or the painter would still be active on
        // it.
        painter.end();
        page->setThumbnail(ZVImage::initWithCGImage(picture));
        comic->addPage(page);
    }
    return comic;
}

void clearExportSettings()
{
    // A new exporter setting has to be added to this list, or its value would carry over from one
    // test to the next.
    for (const char* key : {"ExporterDirectory", "ImageExporterFormat", "ImageExporterDPI", "ImageExporterJPEGQuality",
                            "PDFImageDPIExport", "ePubExporterJPEGQuality", "CBZExporterJPEGQuality"})
        platform::UserDefaults::standard().removeObject(QString::fromLatin1(key));
}

bool answerSavePanel(WindowExporterSheets& sheets, const QString& path)
{
    const auto panel = sheets.savePanel();
    if (!panel || !panel->dialog())
        return false;
    QFileDialog* dialog = panel->dialog();
    // A missing folder is reported but does not stop the helper.
    EXPECT_TRUE(QFileInfo(path).absoluteDir().exists()) << "the dialog would answer another folder";
    // The folder is set before the name, so the name is selected inside it.
    dialog->setDirectory(QFileInfo(path).absolutePath());
    dialog->selectFile(QFileInfo(path).fileName());
    static_cast<QDialog*>(dialog)->accept();   // what its accept button does
    return true;
}

bool cancelSavePanel(WindowExporterSheets& sheets, const QString& folder)
{
    const auto panel = sheets.savePanel();
    if (!panel || !panel->dialog())
        return false;
    panel->dialog()->setDirectory(folder);
    panel->dialog()->reject();
    return true;
}

std::unique_ptr<QTimer> whenLabelReads(std::function<QLabel*()> label, const QString& text, std::function<void()> action)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(0);
    // Shared with the callback, and set before the action runs: an action that pumps events itself
    // could otherwise be started again by the same timer.
    auto done = std::make_shared<bool>(false);
    QObject::connect(timer.get(), &QTimer::timeout, [label = std::move(label), text, action = std::move(action), done] {
        QLabel* field = label();
        if (!*done && field && field->isVisible() && field->text() == text) {
            *done = true;
            action();
        }
    });
    timer->start();
    return timer;
}

void moveToScreenOfRatio(QWidget* window, qreal ratio)
{
    // The ratio is compared exactly, which suits whole values such as 1 and 2. The first matching
    // screen is taken, and without one the test fails but goes on.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio) {
            window->setScreen(screen);
            window->move(screen->geometry().topLeft() + QPoint(40, 40));
            return;
        }
    ADD_FAILURE() << "no screen of ratio " << ratio;
}

void saveScreenshot(QWidget* widget, const QString& name)
{
    const QString path = tftest::testOutputPath(QStringLiteral("export/") + name);
    const QImage picture = widget->grab().toImage();
    EXPECT_FALSE(picture.isNull()) << qPrintable(name);
    EXPECT_TRUE(picture.save(path)) << qPrintable(path);
}

}  // namespace exportuitest
