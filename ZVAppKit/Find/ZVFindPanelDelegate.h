#pragma once

// The find clients of the shared find panel (the token text view, the script view, the
// comic view): the panel holds no search logic and asks its delegate, the client that is
// first responder, to find, replace and replace all.

#include <Platform/Core/Notification.h>
#include <Platform/Core/Object.h>

#include <QString>

#include <cstdint>
#include <memory>

class ZVFindPanel;

// Search options the panel passes.
enum : std::uint32_t {
    ZVFindCaseInsensitiveSearch = 1,
    ZVFindBackwardsSearch = 4,
};

class ZVFindPanelDelegate {
public:
    virtual ~ZVFindPanelDelegate() = default;

    // Finds the text from the client's search position and shows the match; true when
    // there was one.
    virtual bool findPanelFindText(ZVFindPanel* panel, const QString& text, std::uint32_t options) = 0;
    virtual void findPanelReplaceOccurrenceWithText(ZVFindPanel* panel, const QString& text) = 0;
    // Every occurrence of the panel's findText; answers the number replaced.
    virtual std::uint64_t findPanelReplaceAllOccurrencesWithText(ZVFindPanel* panel, const QString& text) = 0;

    // The panel's window notifications, as its window delegate hears them: the panel
    // resigned key (a client may take its search highlight away). Nothing by default.
    virtual void windowDidResignKey(const platform::Notification&) {}

    // Stands for the client where the runtime needs an object: the panel's weak
    // back-reference to its delegate is registered on it and clears when it goes.
    const std::shared_ptr<platform::Object>& findPanelDelegateObject() const { return m_object; }

private:
    std::shared_ptr<platform::Object> m_object = std::make_shared<platform::Object>();
};
