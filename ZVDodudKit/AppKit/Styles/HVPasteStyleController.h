#pragma once

// The sheet that asks for a name when a copied style is pasted into a comic: the
// interface file "HVPasteStyle" with the name field and three buttons. "Paste as New
// Style" adds the style under the name when the delegate accepts the name for the
// style's type (code 1); "Paste and Apply" adds it and applies it to the selection
// without asking about the name (code 2); "Cancel" adds nothing (code 0). Either paste
// refuses an empty name with an alert and keeps the sheet open. The style comes from
// the style pasteboard (HVStylePasteboard) when the sheet ends.
//
// The delegate (the comic view) is not retained. Main thread only.

#include <ZVAppKit/Controllers/ZVNibController.h>
#include <ZVDodudKit/AppKit/Styles/HVStylePasteboard.h>

#include <QPointer>
#include <QString>

#include <memory>

class HVPasteStyleController;
class QLineEdit;
class QMessageBox;
class StyleDef;

namespace platform {
class Window;
}

class HVPasteStyleControllerDelegate {
public:
    virtual ~HVPasteStyleControllerDelegate() = default;
    // The window the sheet opens on; null opens it on its own.
    virtual platform::Window* windowForPasteStyleController(HVPasteStyleController* controller) = 0;
    // Whether a new style of that name may be added for the type.
    virtual bool pasteStyleController(HVPasteStyleController* controller, const QString& name, const QString& type) = 0;
    // Adds the style for the type, and applies it to the selection when asked.
    virtual void pasteStyleController(HVPasteStyleController* controller, const std::shared_ptr<StyleDef>& style,
                                      const QString& type, bool applyToSelection) = 0;
};

inline const QString HVPasteAsNewStyleAction = QStringLiteral("pasteAsNewStyle:");
inline const QString HVPasteAndReplaceStyleAction = QStringLiteral("pasteAndReplaceStyle:");
inline const QString HVCancelPasteStyleAction = QStringLiteral("cancelPasteStyle:");

class HVPasteStyleController : public ZVNibController {
public:
    // Loads the interface file; the style is read from the process's style pasteboard
    // unless another is given.
    HVPasteStyleController();
    explicit HVPasteStyleController(HVStylePasteboard pasteboard);
    ~HVPasteStyleController() override;

    QString nibName() const override { return QStringLiteral("HVPasteStyle"); }

    HVPasteStyleControllerDelegate* delegate() const { return _delegate; }
    void setDelegate(HVPasteStyleControllerDelegate* delegate) { _delegate = delegate; }

    // Puts the name in the field and begins the sheet on the delegate's window.
    void pasteStyleWithName(const QString& proposedName);

    void pasteAsNewStyle(QObject* sender = nullptr);
    void pasteAndReplaceStyle(QObject* sender = nullptr);
    void cancelPasteStyle(QObject* sender = nullptr);

    // The alert shown last while it is open (tests, and closing with the sheet).
    QMessageBox* alert() const;

    // ---- Outlets
    QPointer<platform::Window> _pasteStyleSheet;
    QPointer<QLineEdit> _pasteStyleNameField;

private:
    QString enteredName() const;
    // A window-modal alert on the sheet; the sheet stays open.
    void showAlert(const QString& message, const QString& information);
    void endSheet(int code);
    void sheetDidEnd(int code);

    HVPasteStyleControllerDelegate* _delegate = nullptr;
    HVStylePasteboard m_pasteboard;
    QPointer<QMessageBox> m_alert;
};
