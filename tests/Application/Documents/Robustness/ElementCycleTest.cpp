// A group that holds itself, directly or through one of its members holding it, opens:
// the walk of the comic's elements cuts the list entry that closes the cycle, with a
// warning, and what is saved then reads back without one.

#include "RobustnessSupport.h"

#include <Application/Documents/Files/TFDocumentTypes.h>

#include <tests/support/LogCapture.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Pages/Page.h>

#include <set>

namespace {

using namespace ToonfoldDocuments;

// Whether an element stands below itself anywhere under the root (walked with the way
// down, so a cycle is seen, not followed).
bool holdsACycle(const Element& root)
{
    std::vector<const Element*> path{&root};
    std::function<bool(const Element&)> walk = [&](const Element& owner) {
        for (const auto& member : owner.elements()) {
            if (std::find(path.begin(), path.end(), member.get()) != path.end())
                return true;
            path.push_back(member.get());
            const bool found = walk(*member);
            path.pop_back();
            if (found)
                return true;
        }
        return false;
    };
    return walk(root);
}

int countGroups(const Element& root)
{
    int groups = 0;
    for (const auto& member : root.elements())
        groups += int(member->isKindOfClass(GroupElement::staticClassInfo())) + countGroups(*member);
    return groups;
}

class ElementCycles : public robustness::DocumentTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ElementCycles, TheCycleIsCutWhereverTheComicIsRead)
{
    const QString fixture = QStringLiteral("robustness/") + QString::fromLatin1(GetParam());
    // The model's own loader.
    {
        const QString copy = copyOfFixture(fixture, QStringLiteral("model"));
        QList<platform::ValueMap> warnings;
        platform::Error error;
        tftest::LogCapture log;
        const std::shared_ptr<Dodud> comic = Dodud::dodudWithContentsOfFile(copy, &warnings, &error);
        ASSERT_TRUE(comic) << error.localizedFailureReason().toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("stands inside itself"))) << log.lines().join(u'\n').toStdString();
        EXPECT_FALSE(warnings.isEmpty());
        std::set<const Element*> once;
        for (const auto& element : comic->elements())
            EXPECT_TRUE(once.insert(element.get()).second) << "indexed once";
        for (const auto& page : comic->pages())
            EXPECT_FALSE(holdsACycle(*page));
        EXPECT_EQ(countGroups(*comic->pages().front()), 1);
    }
    // The document: opened, saved and opened again without a warning.
    const QString copy = copyOfFixture(fixture, QStringLiteral("document"));
    platform::Error error;
    const auto document = open(copy, &error);
    ASSERT_TRUE(document && document->dodud()) << error.localizedFailureReason().toStdString();
    EXPECT_FALSE(document->documentWarnings().isEmpty());
    const QString saved = in(QStringLiteral("saved.toonfold"));
    ASSERT_TRUE(saveAs(*document, saved, TFDocumentUTIType, &error)) << error.localizedFailureReason().toStdString();
    const auto reopened = open(saved, &error);
    ASSERT_TRUE(reopened && reopened->dodud()) << error.localizedFailureReason().toStdString();
    EXPECT_TRUE(reopened->documentWarnings().isEmpty());
    EXPECT_EQ(reopened->dodud()->countOfElements(), document->dodud()->countOfElements());
    for (const auto& page : reopened->dodud()->pages())
        EXPECT_FALSE(holdsACycle(*page));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ElementCycles,
                         ::testing::Values("group-holding-itself.toonfold", "group-inside-its-member.toonfold"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
