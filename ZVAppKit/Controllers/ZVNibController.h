#pragma once

// The base of every controller that owns an interface file of its own and is not a
// window controller (the format bar, the palettes, the modal sheet, ...). It loads the
// file named by nibName with itself as the owner (its outlets connected, its controls'
// commands sent to it), keeps the file's top-level objects alive while it is open, and
// at close gives every object of the file a chance to let go of its resources
// (prepareToClose) before it frees them. Each top-level object is freed exactly once:
// at close, or when a controller that was never closed is destroyed.
//
// Main thread only.

#include <Platform/UI/Events/Responder.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

namespace ZVAppKit {

// What an object of an interface file answers when it frees resources before its
// controller frees it.
class ClosePreparing {
public:
    virtual ~ClosePreparing() = default;
    virtual void prepareToClose() = 0;
};

}  // namespace ZVAppKit

class ZVNibController : public platform::Responder {
public:
    // Empty top-level objects; the interface file is not loaded yet.
    ZVNibController();
    // Frees the top-level objects still held (none after close).
    ~ZVNibController() override;
    ZVNibController(const ZVNibController&) = delete;
    ZVNibController& operator=(const ZVNibController&) = delete;

    // Loads the interface file named by nibName (nothing for none, or a name no file
    // has: the outlets stay null).
    void loadNib();
    // The interface file's name; none in the base, every subclass names one.
    virtual QString nibName() const { return {}; }

    // Depth first, parents before children: each object that answers prepareToClose
    // gets it, then the walk descends into its subviews (the views inside a view; a
    // window's content is not visited).
    void disconnectObjects(const std::vector<QObject*>& objects);
    // Prepares the objects and frees them; the list is gone afterwards, so a second
    // close does nothing.
    virtual void close();

    // The top-level objects while open (alive ones), for the subclasses and tests;
    // empty after close.
    std::vector<QObject*> topLevelObjects() const;
    bool isClosed() const { return !_topLevelObjects.has_value(); }

private:
    std::optional<std::vector<QPointer<QObject>>> _topLevelObjects;
};
