/*
 * Supports the model tests with XML round trips, tolerant geometry comparisons, recorders and an
 * in-memory picture store. A test passes a graph to write and the bytes to read, both of which use
 * the same prefix and namespace so that the names match. Recorders append what they are notified
 * of in order of arrival, and their name and key path lists keep that order and any repeats. The
 * picture store registers every picture through addImage, whether a test adds it directly or it is
 * tracked by path.
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <Platform/Core/SystemLog.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <algorithm>
#include <cmath>

namespace modeltest {

namespace {

const QString Prefix = QStringLiteral("tf");
const QString URL = QStringLiteral("http://www.zorvane.com/xml/tf");

}  // namespace

::testing::AssertionResult near(platform::Point a, platform::Point b, double tolerance)
{
    // Each axis is checked on its own and the tolerance itself still passes. A NaN coordinate
    // fails, because comparisons with it are false.
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

::testing::AssertionResult near(platform::Size a, platform::Size b, double tolerance)
{
    if (std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.width << " x " << a.height << ") is not (" << b.width << " x " << b.height
                                         << ")";
}

::testing::AssertionResult near(const platform::Rect& a, const platform::Rect& b, double tolerance)
{
    if (near(a.origin, b.origin, tolerance) && near(a.size, b.size, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.origin.x << ", " << a.origin.y << ", " << a.size.width << " x "
                                         << a.size.height << ") is not (" << b.origin.x << ", " << b.origin.y << ", "
                                         << b.size.width << " x " << b.size.height << ")";
}

void ModelTest::SetUp()
{
    ZVDodudModelInitialize();
}

QByteArray ModelTest::write(const platform::Value& root)
{
    ZVXMLArchiver archiver(Prefix, URL);
    archiver.encodeRootObject(root);
    return archiver.xmlData();
}

platform::Value ModelTest::read(const QByteArray& document, QList<ZVXMLUnarchiver::Warning>* warnings)
{
    // Warnings are gathered locally, so callers may pass null; a list they do pass is replaced,
    // not extended.
    QList<ZVXMLUnarchiver::Warning> list;
    platform::Value root = ZVXMLUnarchiver::unarchiveObjectWithData(document, Prefix, URL, &list);
    if (warnings)
        *warnings = list;
    return root;
}

QByteArray ModelTest::document(const QByteArray& body)
{
    return "<?xml version=\"1.0\"?>\n" + body;
}

QStringList ModelTest::warningTypes(const QList<ZVXMLUnarchiver::Warning>& warnings)
{
    QStringList types;
    for (const auto& w : warnings)
        types << w.value(QStringLiteral("type")).toString();
    return types;
}

NotificationRecorder::NotificationRecorder(const QStringList& names)
{
    // The handler captures this recorder, so the tokens are kept for the destructor to unregister.
    // A name listed twice is registered twice.
    for (const QString& name : names)
        m_tokens << ZVNotificationCenter::defaultCenter().addObserverForName(
            name, nullptr, nullptr, QStringLiteral("NotificationRecorder"),
            [this](const platform::Notification& n) { notifications << n; });
}

NotificationRecorder::~NotificationRecorder()
{
    for (const auto& token : m_tokens)
        ZVNotificationCenter::defaultCenter().removeObserver(token.get());
}

QStringList NotificationRecorder::names() const
{
    QStringList list;
    for (const auto& n : notifications)
        list << n.name();
    return list;
}

QStringList ChangeRecorder::keyPaths() const
{
    QStringList list;
    for (const auto& c : changes)
        list << c.keyPath;
    return list;
}

std::shared_ptr<ImageHandle> TestImageManager::handleForID(const QString& imageID)
{
    // An unknown identifier yields a null handle.
    return m_handles.value(imageID);
}

std::shared_ptr<ImageHandle> TestImageManager::trackImageAtLocation(const QString& path, platform::Error* error)
{
    // A refused path leaves the store unchanged and is not added to trackedPaths; the error is
    // filled in only if the caller asked for it.
    if (refusedPaths.contains(path)) {
        if (error)
            *error = platform::Error(QStringLiteral("com.zorvane.fileio"), -1005, {});
        return nullptr;
    }
    // Appending comes before the identifier is built, so the first one is "tracked-1". Tracking
    // the same path again gives a further identifier.
    trackedPaths << path;
    return addImage(QStringLiteral("tracked-%1").arg(trackedPaths.size()), path);
}

std::shared_ptr<ImageHandle> TestImageManager::addImage(const QString& imageID, const QString& path)
{
    // The handle is given a shared pointer to the store, so the store must itself be owned by a
    // shared_ptr. Adding a known identifier again replaces its handle and path, while handles
    // given out earlier remain separate objects.
    auto handle = std::make_shared<ImageHandle>(std::static_pointer_cast<ImageManager>(shared_from_this()), imageID);
    m_handles.insert(imageID, handle);
    m_paths.insert(imageID, path);
    return handle;
}

}  // namespace modeltest
