// Every class the kits register for decoding is written to the XML format and read back,
// so that a stored class whose coding does not survive a round trip, or a kit whose
// initialiser forgets a registration, fails here rather than dropping objects on load.

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/ClassRegistry.h>
#include <Platform/Core/Object.h>

#include <tests/support/Printers.h>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

namespace {

using platform::ClassRegistry;
using platform::Value;

QByteArray written(const Value& root)
{
    ZVXMLArchiver archiver;
    archiver.encodeRootObject(root);
    return archiver.xmlData();
}

QStringList warningTypes(const QList<ZVXMLUnarchiver::Warning>& warnings)
{
    QStringList types;
    for (const ZVXMLUnarchiver::Warning& w : warnings)
        types << w.value(QStringLiteral("type")).toString();
    return types;
}

TEST(RegisteredClassesTest, TheInitialiserRegistersTheStoredClassesOnce)
{
    const QStringList before = ClassRegistry::shared().classNames();
    ZVDodudModelInitialize();
    EXPECT_EQ(ClassRegistry::shared().classNames(), before);
    for (const char* name : {// the graphics kit
                             "ZVImage", "ZVFileBitmapImageRep", "ZVMemoryBitmapImageRep", "ZVLayeredBitmapImageRep",
                             "ZVPDFImageRep", "ZVGradient", "ZVColorStop",
                             // the comic model
                             "Element", "GroupElement", "Page", "Panel", "ImageHandle", "StyleDef", "Stylesheet", "Path",
                             "PathNode", "MutablePath", "MutablePathNode", "Lettering", "Image", "ImageHelper", "Stamp"})
        EXPECT_TRUE(before.contains(QString::fromLatin1(name))) << name;
}

TEST(RegisteredClassesTest, EveryRegisteredClassSurvivesTheXMLFormat)
{
    const QStringList names = ClassRegistry::shared().classNames();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const platform::ClassInfo* cls = ClassRegistry::shared().classNamed(name);
        ASSERT_TRUE(cls);
        ASSERT_TRUE(cls->canCreateInstances()) << "a registered class must be decodable";
        const std::shared_ptr<platform::Object> object = cls->createInstance();
        ASSERT_TRUE(object);
        // A balloon without a bubble is left out of documents on purpose.
        if (name == u"Balloon")
            continue;

        const QByteArray first = written(Value(object));
        ASSERT_FALSE(first.isEmpty());
        QList<ZVXMLUnarchiver::Warning> warnings;
        const Value decoded = ZVXMLUnarchiver::unarchiveObjectWithData(first, &warnings);
        EXPECT_TRUE(warnings.isEmpty()) << warningTypes(warnings).join(u' ').toStdString();
        const std::shared_ptr<platform::Object> back = decoded.toObject();
        ASSERT_TRUE(back) << "read back as nil";
        // A name older documents use for a class makes that class, and reads back as it.
        const bool olderName = &object->classInfo() != cls;
        if (olderName)
            EXPECT_EQ(cls->superclass(), &object->classInfo());
        EXPECT_EQ(back->classInfo().name(), olderName ? object->className() : name);

        // Reading may complete an object (a stylesheet gets its default styles), but what
        // was read once writes the same document every time after. A comic records each
        // save in its history, with the date: it is written from the history it was read
        // with, and the dates are left out of the comparison.
        const auto sameHistory = [](const Value& v) {
            if (const auto comic = v.objectAs<Dodud>())
                comic->resetRevisionHistory();
        };
        static const QRegularExpression date(QStringLiteral("\\d{4}-\\d\\d-\\d\\d%20\\d\\d:\\d\\d:\\d\\d%20\\+0000"));
        const auto undated = [](const QByteArray& xml) { return QString::fromUtf8(xml).replace(date, QStringLiteral("DATE")); };
        sameHistory(decoded);
        const QByteArray second = written(decoded);
        const Value again = ZVXMLUnarchiver::unarchiveObjectWithData(second, &warnings);
        ASSERT_TRUE(again.toObject());
        sameHistory(again);
        EXPECT_EQ(undated(written(again)), undated(second));
        EXPECT_TRUE(warnings.isEmpty()) << warningTypes(warnings).join(u' ').toStdString();
    }
}

}  // namespace
