#pragma once

// The sentinel that tracks one object for the debugging dumps: made, it gives the object
// its description and creation stack and enters it into the spied-object list; destroyed
// with the object, it takes the entry out again.

#include <Platform/Core/Object.h>

#include <QString>

#include <memory>

class ZVDebugDeleteCallBack : public platform::Object {
public:
    static std::shared_ptr<ZVDebugDeleteCallBack> debugDeleteCallBackWithObject(platform::Object& object,
                                                                                const QString& description);

    // `object` must be owned by a shared_ptr; a null description adds none.
    ZVDebugDeleteCallBack(platform::Object& object, const QString& description);
    ~ZVDebugDeleteCallBack() override;

    platform::ObjectIdentity trackedIdentity() const { return m_object; }

private:
    platform::ObjectIdentity m_object;   // the tracked object, not owned
};
