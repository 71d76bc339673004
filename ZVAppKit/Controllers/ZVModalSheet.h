#pragma once

// A sheet loaded from an interface file that waits until one of its buttons is pressed
// and answers that button's tag. The file's owner is the sheet controller; its window
// is the `_window` outlet and its buttons send "done:" (to the owner) with their tags.
//
// runWithMainWindow opens the sheet window-modally on the window and waits for the
// answer in a local event loop; beginWithMainWindow opens it the same way and returns
// at once, handing the answer to a function (what callers that can wait should use).
// Without a window the sheet runs as an application-modal window of its own. Closing
// the sheet through the window manager answers 0.
//
// Main thread only.

#include <ZVAppKit/Controllers/ZVNibController.h>

#include <Platform/UI/Windows/Window.h>

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

inline const QString ZVModalSheetDoneAction = QStringLiteral("done:");

class ZVModalSheet : public ZVNibController {
public:
    // Keeps the name and loads the interface file at once.
    explicit ZVModalSheet(const QString& nibName);

    QString nibName() const override { return _nibName; }

    std::int64_t runWithMainWindow(platform::Window* window);
    void beginWithMainWindow(platform::Window* window, std::function<void(std::int64_t code)> handler);

    // Makes a sheet of the class (a subclass runs its own kind), runs it on the window,
    // frees it and answers the code.
    template <class Sheet = ZVModalSheet>
    static std::int64_t runModalSheetWithNibName(const QString& nibName, platform::Window* window)
    {
        auto sheet = std::make_unique<Sheet>(nibName);
        const std::int64_t code = sheet->runWithMainWindow(window);
        sheet->close();
        return code;
    }

    // The buttons' command: ends the sheet with the sender's tag.
    void done(QObject* sender);

    // ---- Outlets
    QPointer<platform::Window> _window;

protected:
    // For subclasses with outlets of their own: the file is not loaded yet (while the
    // base is being made, the subclass's outlets cannot be connected); the subclass's
    // constructor calls loadNib.
    struct DeferLoading {};
    ZVModalSheet(const QString& nibName, DeferLoading);

private:
    QString _nibName;
    bool m_runningModal = false;
};
