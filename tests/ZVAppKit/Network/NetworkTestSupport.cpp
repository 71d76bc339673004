/*
 * Keeps the network dialogs' tests within the process and a temporary directory, and builds the
 * data they are fed. SetUp() starts a local server and redirects three process-wide settings: the
 * URL opener, the transfer time-out and the PATH. TearDown() puts them back, so the old time-out
 * and PATH are saved before they are changed. The free functions make property lists, a PNG and an
 * announcement for a test to serve or pass on.
 */
#include "NetworkTestSupport.h"

#include <ZVAppKit/Network/WebRequests.h>

#include <tests/support/Files.h>

#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/UI/Workspace/Workspace.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace nettest {

QByteArray plistData(const platform::Value& plist)
{
    return platform::PropertyListSerialization::dataWithPropertyList(plist, platform::PropertyListFormat::XML);
}

// The disc is inset by 3, so a side of 48 gives a disc 42 across; half of the 2-wide outline lies
// outside it, which leaves 2 transparent pixels at each edge. The side must be larger than 6 for a
// disc to remain.
QByteArray pictureData(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(240, 140, 40));
        painter.setPen(QPen(QColor(120, 60, 10), 2));
        painter.drawEllipse(QRectF(3, 3, side - 6, side - 6));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

platform::ValueMap announcement(const QString& identifier, const QUrl& icon, const QString& learnMore)
{
    platform::ValueMap info;
    info.insert(QStringLiteral("Title"), platform::Value(QStringLiteral("Toonfold 3.1 is here")));
    info.insert(QStringLiteral("Summary"), platform::Value(QStringLiteral("A new version of Toonfold is available.")));
    info.insert(QStringLiteral("Body"),
                platform::Value(QStringLiteral("Lettering follows the balloon as you reshape it, pages export "
                                               "twice as fast, and the script editor spell-checks as you type.")));
    info.insert(QStringLiteral("DontTell"), platform::Value(QStringLiteral("Don't tell me about this version again")));
    if (!icon.isEmpty())
        info.insert(QStringLiteral("IconURL"), platform::Value(icon.toString()));
    // The test is for null, not empty: a default QString leaves the key out, while an empty but
    // non-null string puts the key in with an empty value. The identifier below works the same
    // way; the icon is left out whenever its URL is empty.
    if (!learnMore.isNull())
        info.insert(QStringLiteral("LearnMoreURL"), platform::Value(learnMore));
    if (!identifier.isNull())
        info.insert(QStringLiteral("NewVersionID"), platform::Value(identifier));
    return info;
}

void NetworkTest::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    m_server = std::make_unique<WebServer>();
    // The lambda holds the fixture's address, so TearDown() must remove it before the fixture is
    // destroyed.
    platform::Workspace::setURLOpener([this](const QUrl& url) {
        m_opened.append(url);
        return true;
    });
    m_savedTimeout = ZVAppKit::transferTimeoutMs();
    ZVAppKit::setTransferTimeoutMs(5000);

    const QString bin = m_home.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    m_savedPath = qgetenv("PATH");
    // Lookup goes through the PATH from the left, so the script in bin is found before a real
    // journalctl, while the other tools stay reachable.
    qputenv("PATH", bin.toUtf8() + ':' + m_savedPath);
    // One line names Toonfold and one another program, so a filter has something to keep and
    // something to drop.
    setJournal("echo \"Dec 17 07:00:01 host Toonfold[42]: page exported\"\n"
               "echo \"Dec 17 07:00:02 host other[7]: unrelated\"\n");
}

void NetworkTest::TearDown()
{
    platform::Workspace::setURLOpener({});
    ZVAppKit::setTransferTimeoutMs(m_savedTimeout);
    qputenv("PATH", m_savedPath);
    m_server.reset();
}

void NetworkTest::setJournal(const QByteArray& script)
{
    const QString path = m_home.filePath(QStringLiteral("bin/journalctl"));
    ASSERT_TRUE(tftest::writeFile(path, "#!/bin/sh\n" + script));
    // The execute bit is what lets the file be started as a command; this call sets the whole
    // permission set, leaving access to the owner only.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace nettest
