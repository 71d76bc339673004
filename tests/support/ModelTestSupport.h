#pragma once

// What the model's tests share: the model initialised once per test, documents written
// to bytes and read back with the comic's prefix, and a picture store that knows the pictures it is told of.

#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Notification.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <vector>

#include <tests/support/Printers.h>

namespace modeltest {

// Geometry equal within a tolerance (angles go through single precision).
::testing::AssertionResult near(platform::Point a, platform::Point b, double tolerance = 1e-4);
::testing::AssertionResult near(platform::Size a, platform::Size b, double tolerance = 1e-4);
::testing::AssertionResult near(const platform::Rect& a, const platform::Rect& b, double tolerance = 1e-4);

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override;

    // The document of the graph, as the comic's files hold it.
    static QByteArray write(const platform::Value& root);
    // The root read back; the warnings go to `warnings` when given.
    static platform::Value read(const QByteArray& document, QList<ZVXMLUnarchiver::Warning>* warnings = nullptr);
    // A document of the comic's prefix whose root element is `body`.
    static QByteArray document(const QByteArray& body);
    static QStringList warningTypes(const QList<ZVXMLUnarchiver::Warning>& warnings);
};

// Records the notifications of the given names (from any object) while it lives.
class NotificationRecorder {
public:
    explicit NotificationRecorder(const QStringList& names);
    ~NotificationRecorder();
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    QList<platform::Notification> notifications;
    QStringList names() const;

private:
    QList<std::shared_ptr<platform::Object>> m_tokens;
};

// Records the changes of the observed key paths, with their old and new values.
class ChangeRecorder : public platform::Object {
public:
    struct Change {
        QString keyPath;
        platform::KeyValueChange change;
    };
    void observeValueForKeyPath(QStringView keyPath, platform::Object*, const platform::KeyValueChange& change,
                                const void*) override
    {
        changes.push_back({keyPath.toString(), change});
    }
    QStringList keyPaths() const;
    std::vector<Change> changes;
};

// A picture store for tests: every identifier it is told of has one shared handle and a
// path; tracking a path gives a new identifier unless the path is refused.
class TestImageManager : public ImageManager {
public:
    std::shared_ptr<ImageHandle> handleForID(const QString& imageID) override;
    std::shared_ptr<ImageHandle> trackImageAtLocation(const QString& path, platform::Error* error) override;
    QString pathForID(const QString& imageID) const override { return m_paths.value(imageID); }

    // Makes the store know the identifier with the path; returns its handle.
    std::shared_ptr<ImageHandle> addImage(const QString& imageID, const QString& path);
    QStringList refusedPaths;
    QStringList trackedPaths;

private:
    QHash<QString, std::shared_ptr<ImageHandle>> m_handles;
    QHash<QString, QString> m_paths;
};

}  // namespace modeltest
