#pragma once

// What the round-trip tests and the writer of their corpus share: a document
// environment of their own (cache folder, settings, document controller) with the
// comic's clock fixed, and opening and saving through the comic document.

#include <Application/Documents/DodudDocument.h>

#include <tests/support/ModelTestSupport.h>

#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/UserDefaults.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace roundtrip {

// The moment every save of the round trips is dated at and every comic opened on.
QDateTime fixedNow();

class DocumentTest : public modeltest::ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The document of the package (or archive) at `path`, of the type its name says.
    std::shared_ptr<DodudDocument> open(const QString& path, platform::Error* error);
    // A fresh untitled comic document whose comic is `comic`, its pictures kept in the
    // document's working storage.
    std::shared_ptr<DodudDocument> untitled(std::shared_ptr<Dodud> comic);
    // Save As to `path` in `type`.
    bool saveAs(DodudDocument& document, const QString& path, const QString& type, platform::Error* error);

    QString in(const QString& name) const { return m_dir.filePath(name); }

    std::shared_ptr<platform::DocumentController> m_controller;

private:
    QTemporaryDir m_dir;
    std::shared_ptr<platform::UserDefaults> m_defaults;
    std::vector<std::shared_ptr<DodudDocument>> m_opened;
};

}  // namespace roundtrip
