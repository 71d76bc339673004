#pragma once

// What the chooser's tests share: the documents' private folders and defaults, the
// user's and the computer's template folders in the test's folder, the application's
// resources (the bundled ones, or a folder of the test's), the document controller's
// window half, and template packages made on the spot.

#include <tests/Application/Documents/DocumentFilesFixture.h>

#include <tests/support/TestPaths.h>

#include <Platform/UI/Documents/DocumentControllerResponder.h>
#include <Platform/UI/Documents/DocumentResponder.h>

#include <QString>

#include <memory>

class QWidget;
class TemplateViewController;

namespace choosertest {

enum class Kind { Comic, Script, NoPreview };

class ChooserTest : public documenttest::DocumentFilesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The user's and the computer's template folders (made).
    QString userFolder() const;
    QString computerFolder() const;
    // The resources become a folder of the test's (no bundled templates).
    QString useOwnResources();

    // A package at folder/name.tftemplate: a comic (a preview and an index that reads as
    // one, though it holds no comic), a script alone, or a package without a preview.
    static QString makeTemplate(const QString& folder, const QString& name, Kind kind = Kind::Comic);
    // A copy of the bundled blank template, which opens.
    static QString copyBlankTemplate(const QString& folder, const QString& name);
    // Handles the events that come within `quietMs`.
    static void processEventsUntilQuiet(int quietMs = 300);

    std::unique_ptr<platform::DocumentControllerResponder> windows;

private:
    QByteArray m_previousDataDirs;
    bool m_hadDataDirs = false;
    QByteArray m_previousResources;
    bool m_hadResources = false;
};

// The chooser's rows as "name:count", in order.
QStringList rowsOf(const TemplateViewController& controller);
// The titles of the templates of the row of that name.
QStringList titlesIn(const TemplateViewController& controller, const QString& row);

bool showOnScreen(QWidget& topLevel, const char* screenName);

}  // namespace choosertest
