#pragma once

// The application's one find-and-replace panel. It holds no search logic: it reads the
// find text and the replacement text from its two fields, asks its delegate
// (ZVFindPanelDelegate), whichever find client is first responder, to find, replace or
// replace all, and shows the outcome in its result field. The panel comes from the
// interface file "ZVFindPanel" at first use and is kept for the process; its frame is
// saved under "ZVFindPanel" between runs.
//
// The delegate is not owned. A client registers the panel's "delegate" with
// ZVReferrerCenter (the referrer is delegateHolder(), the object the client's
// findPanelDelegateObject()), so the panel forgets a client that goes away. Without a
// delegate the actions find nothing and replace nothing.
//
// Main thread only.

#include <ZVAppKit/Find/ZVFindPanelDelegate.h>

#include <Platform/Core/Object.h>
#include <Platform/UI/Windows/Window.h>

#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;

class ZVFindPanel : public platform::Window {
public:
    // An empty panel; the interface file adds the fields and buttons.
    ZVFindPanel();
    ~ZVFindPanel() override;

    // The shared panel: when none is registered, the interface file "ZVFindPanel" is
    // loaded and its panel registers itself while waking. Null when loading failed.
    static ZVFindPanel* sharedFindPanel();
    // Whether a shared panel is registered (never loads).
    static bool sharedFindPanelExists();
    // The shared panel becomes this one (kept; the previous one is freed).
    static void setFindPanel(ZVFindPanel* panel);

    // Registers the panel and puts it where it was left (centred the first time).
    void awakeFromNib();

    ZVFindPanelDelegate* delegate() const;
    void setDelegate(ZVFindPanelDelegate* delegate);
    // The runtime object that holds the panel's "delegate" key.
    const std::shared_ptr<platform::Object>& delegateHolder() const { return m_delegateHolder; }

    // The fields' texts (a panel without fields keeps them itself).
    QString findText() const;
    void setFindText(const QString& text);
    QString replaceText() const;
    void setReplaceText(const QString& text);
    // The result message shown.
    QString resultText() const;

    // ---- Actions
    void findNext(QObject* sender = nullptr);
    void findPrevious(QObject* sender = nullptr);
    void replace(QObject* sender = nullptr);
    void replaceAndFindNext(QObject* sender = nullptr);
    void replaceAndFindPrevious(QObject* sender = nullptr);
    void replaceAll(QObject* sender = nullptr);

    // ---- Outlets of the interface file
    QPointer<QLineEdit> _findTextField;
    QPointer<QLineEdit> _replaceTextField;
    QPointer<QLabel> _resultsField;

private:
    void findWithOptions(std::uint32_t options);
    void setResultText(const QString& text);

    std::shared_ptr<platform::Object> m_delegateHolder;
    std::shared_ptr<platform::Object> m_keyObserver;
    QString m_findText;
    QString m_replaceText;
    QString m_resultText;
};
