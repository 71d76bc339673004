#pragma once

// A notification: a name, the object that sends it (retained, may be null) and an
// optional map of further information. Immutable and cheap to copy.

#include <Platform/Core/Value.h>

#include <QString>

#include <memory>

namespace platform {

class Object;

class Notification {
public:
    Notification() = default;
    explicit Notification(QString name, std::shared_ptr<Object> object = {}, ValueMap userInfo = {});

    const QString& name() const { return m_name; }
    const std::shared_ptr<Object>& object() const { return m_object; }
    // Empty when the poster gave none.
    const ValueMap& userInfo() const { return m_userInfo; }

private:
    QString m_name;
    std::shared_ptr<Object> m_object;
    ValueMap m_userInfo;
};

}  // namespace platform
