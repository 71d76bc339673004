#pragma once

// An image view that shows the picture of a represented object (a model value such as
// a texture or a picture), bound under "representedObject" (and "value", the picture).
// A change the user makes (the delete keys clear it; subclasses pick or take drops)
// goes back through the binding. Drops are the delegate's to judge and take; the view
// takes only the types its owner registers (registerForDraggedTypes).
//
// The represented object: what the delegate's imageViewImageForRepresentedObject (or a
// subclass's imageForRepresentedObject) gives, else a string is read as a picture
// file's path and a picture is shown itself; anything else shows nothing.

#include <ZVAppKit/Additions/NSObject+AppKitAdditions.h>
#include <ZVAppKit/Additions/NSView+ZVAdditions.h>

#include <Platform/Core/Value.h>
#include <Platform/UI/Bindings/KeyValueHost.h>
#include <Platform/UI/Controls/ImageView.h>
#include <Platform/UI/DragAndDrop/DraggingInfo.h>

#include <QStringList>

class ZVDroppableImageViewDelegate;

class ZVDroppableImageView : public platform::ImageView,
                             public platform::KeyValueHost,
                             public platform::DraggingDestination,
                             public ZVAppKit::BindingPropertyKeys,
                             public ZVAppKit::ControllerReferences {
public:
    explicit ZVDroppableImageView(QWidget* parent = nullptr);
    ~ZVDroppableImageView() override;

    ZVDroppableImageViewDelegate* delegate() const { return _delegate; }
    void setDelegate(ZVDroppableImageViewDelegate* delegate) { _delegate = delegate; }
    void clearControllerReferences() override { _delegate = nullptr; }

    const platform::Value& representedObject() const { return _representedObject; }
    void setRepresentedObject(const platform::Value& object);
    // The way user actions change the value: stored, then pushed through the binding.
    void updateRepresentedObject(const platform::Value& object);
    virtual std::shared_ptr<platform::Image> imageForRepresentedObject();
    const std::shared_ptr<platform::Image>& image() const;
    void setImage(std::shared_ptr<platform::Image> image);

    static const QStringList& exposedBindingNames();
    QStringList exposedBindings() const override { return exposedBindingNames(); }
    platform::Value valueForKey(QStringView key) const override;
    void setValueForKey(const platform::Value& value, QStringView key) override;
    QString propertyKeyForBindingKey(const QString& binding) const override;

    // The platform's pasteboard types the view takes as drops.
    void registerForDraggedTypes(const QStringList& types);
    std::optional<std::uint64_t> draggingEntered(const platform::DraggingInfo& info) override;
    std::optional<std::uint64_t> draggingUpdated(const platform::DraggingInfo& info) override { return draggingEntered(info); }
    bool draggingExited(const platform::DraggingInfo*) override { return true; }
    std::optional<bool> prepareForDragOperation(const platform::DraggingInfo&) override { return true; }
    std::optional<bool> performDragOperation(const platform::DraggingInfo& info) override;
    bool concludeDragOperation(const platform::DraggingInfo&) override { return true; }

    void keyDown(const platform::Event& event) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    ZVDroppableImageViewDelegate* _delegate = nullptr;
    platform::Value _representedObject;

private:
    bool takesTypesOf(const QMimeData* data) const;
    QStringList m_draggedTypes;
};
