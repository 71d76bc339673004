// Every class the kits register for decoding is written to the XML format and read back,
// so that a stored class whose coding does not survive a round trip, or a kit whose
// initialiser forgets a registration, fails here rather than dropping objects on load.

#include "CodingTestSupport.h"

#include <tests/support/Files.h>

#include <ZVGraphicsKit/ZVGraphicsKitInitialize.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/ClassRegistry.h>
#include <Platform/Core/Object.h>

#include <gtest/gtest.h>

#include <QStringList>

namespace codingtest {
namespace {

using platform::ClassRegistry;
using platform::Value;

using RegisteredClassesTest = CodingTest;

TEST_F(RegisteredClassesTest, TheInitialiserRegistersTheStoredClassesOnce)
{
    const QStringList before = ClassRegistry::shared().classNames();
    ZVGraphicsKitInitialize();
    EXPECT_EQ(ClassRegistry::shared().classNames(), before);
    for (const char* name : {"ZVImage", "ZVFileBitmapImageRep", "ZVMemoryBitmapImageRep", "ZVLayeredBitmapImageRep",
                             "ZVPDFImageRep", "ZVGradient", "ZVColorStop"})
        EXPECT_TRUE(before.contains(QString::fromLatin1(name))) << name;
}

TEST_F(RegisteredClassesTest, EveryRegisteredClassSurvivesTheXMLFormat)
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

        const QString first = write(Value(object), name + QStringLiteral("-1.xml"));
        QList<ZVXMLUnarchiver::Warning> warnings;
        const Value decoded = read(first, &warnings);
        EXPECT_TRUE(warnings.isEmpty()) << warningTypes(warnings).join(u' ').toStdString();
        const std::shared_ptr<platform::Object> back = decoded.toObject();
        ASSERT_TRUE(back) << "read back as nil";
        EXPECT_EQ(back->classInfo().name(), name);

        // Writing what was read gives the same document.
        const QString second = write(decoded, name + QStringLiteral("-2.xml"));
        EXPECT_EQ(tftest::readFile(second), tftest::readFile(first));
    }
}

}  // namespace
}  // namespace codingtest
