/*
 * Builds a notification by moving the name, sender and user info into its members.
 */
#include <Platform/Core/Notification.h>

#include <Platform/Core/Object.h>

namespace platform {

Notification::Notification(QString name, std::shared_ptr<Object> object, ValueMap userInfo)
    : m_name(std::move(name)), m_object(std::move(object)), m_userInfo(std::move(userInfo))
{
}

}  // namespace platform
