#pragma once

// Opening first-version comics in tests: a folder (a fixture of tests/fixtures/legacy, or
// one written by the test) is packed with the archive container, unpacked into a fresh
// folder as an open does, and read.

#include <tests/support/ModelTestSupport.h>

#include <Platform/Core/Error.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class Dodud;
class Element;

namespace legacytest {

struct Opened {
    std::shared_ptr<Dodud> dodud;
    QList<platform::ValueMap> warnings;
    platform::Error error;
    bool missing = false;
    QString unpacked;   // the folder read

    QStringList warningDescriptions() const;
};

class LegacyTest : public modeltest::ModelTest {
protected:
    // A copy of the fixture folder, to add to before it is opened.
    QString copyOfFixture(const QString& name);
    // A folder holding `xml` as its main file (or as the backup).
    QString folderWithXML(const QByteArray& xml, const QString& fileName = QStringLiteral("DodudData.tfc"));
    Opened openFolder(const QString& folder);
    Opened openXML(const QByteArray& xml) { return openFolder(folderWithXML(xml)); }
    QString newFolder();

    // A comic of the given pages' XML (and stylesheet and attributes).
    static QByteArray comic(const QByteArray& pages, const QByteArray& stylesheet = {}, const QByteArray& attributes = {});
    // A page holding the elements' XML.
    static QByteArray page(const QByteArray& elements, const QByteArray& oid = "p1");

    // The elements of a class on the first page (below it too).
    template <class T>
    static std::vector<std::shared_ptr<T>> all(const Dodud& dodud);

private:
    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
};

}  // namespace legacytest

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>

template <class T>
std::vector<std::shared_ptr<T>> legacytest::LegacyTest::all(const Dodud& dodud)
{
    std::vector<std::shared_ptr<T>> found;
    for (const auto& element : dodud.elements())
        if (auto typed = std::dynamic_pointer_cast<T>(element))
            found.push_back(typed);
    return found;
}
