#pragma once

// The application's one find-and-replace panel. It holds the find text and the
// replacement text and asks its delegate (ZVFindPanelDelegate), whichever find client
// is first responder, to do the work. The panel is made at first use and kept for the
// process.
//
// The delegate is not owned. A client registers the panel's "delegate" with
// ZVReferrerCenter (the referrer is delegateHolder(), the object the client's
// findPanelDelegateObject()), so the panel forgets a client that goes away.
//
// Main thread only.

#include <ZVAppKit/Find/ZVFindPanelDelegate.h>

#include <Platform/Core/Object.h>
#include <Platform/UI/Windows/Window.h>

#include <QString>

#include <memory>

class ZVFindPanel : public platform::Window {
public:
    ZVFindPanel();
    ~ZVFindPanel() override;

    // The shared panel, made when there is none yet.
    static ZVFindPanel* sharedFindPanel();
    static bool sharedFindPanelExists();
    // The shared panel becomes this one (kept; the previous one is freed).
    static void setFindPanel(ZVFindPanel* panel);

    ZVFindPanelDelegate* delegate() const;
    void setDelegate(ZVFindPanelDelegate* delegate);
    // The runtime object that holds the panel's "delegate" key.
    const std::shared_ptr<platform::Object>& delegateHolder() const { return m_delegateHolder; }

    QString findText() const { return m_findText; }
    void setFindText(const QString& text) { m_findText = text; }
    QString replaceText() const { return m_replaceText; }
    void setReplaceText(const QString& text) { m_replaceText = text; }

private:
    std::shared_ptr<platform::Object> m_delegateHolder;
    QString m_findText;
    QString m_replaceText;
};
