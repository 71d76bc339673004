/*
 * Keeps an image view's picture in step with a represented object and lets a delegate judge drops.
 * setRepresentedObject stores the value, derives a picture and passes it to setImage, which
 * notifies the "value" binding; updateRepresentedObject adds the notification for
 * "representedObject". Qt's drag events are filtered by registered type, converted to a
 * DraggingInfo and sent through the dragging methods, whose answers become accept or ignore.
 */
#include <ZVAppKit/Wells/ZVDroppableImageView.h>

#include <ZVAppKit/Browser/detail/KeyCharacters.h>
#include <ZVAppKit/Wells/ZVDroppableImageViewDelegate.h>

#include <Platform/Core/KeyValueCoding.h>
#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>

#include <QDragEnterEvent>
#include <QMimeData>

using platform::Value;

ZVDroppableImageView::ZVDroppableImageView(QWidget* parent) : platform::ImageView(parent)
{
    // Lets the view take the keyboard focus by click or tab; keyDown needs it for the delete keys.
    setFocusPolicy(Qt::StrongFocus);
}

ZVDroppableImageView::~ZVDroppableImageView() = default;

const QStringList& ZVDroppableImageView::exposedBindingNames()
{
    static const QStringList names{QStringLiteral("representedObject"), QStringLiteral("value")};
    return names;
}

Value ZVDroppableImageView::valueForKey(QStringView key) const
{
    if (key == u"representedObject")
        return _representedObject;
    if (key == u"image" || key == u"value")
        return Value(std::shared_ptr<platform::Object>(image()));
    throw platform::UndefinedKeyError(QStringLiteral("ZVDroppableImageView"), key);
}

void ZVDroppableImageView::setValueForKey(const Value& value, QStringView key)
{
    if (key == u"representedObject")
        setRepresentedObject(value);   // nil too: the model holds no picture
    else if (key == u"image" || key == u"value") {
        // Writes to the cell directly instead of calling setImage, so a picture set by key is not
        // sent back through the "value" binding. The change is announced as "image" under either
        // name.
        changeValueForKey(u"image", [&] { cell()->setImage(value.objectAs<platform::Image>()); });
        setNeedsDisplay();
    } else
        throw platform::UndefinedKeyError(QStringLiteral("ZVDroppableImageView"), key);
}

QString ZVDroppableImageView::propertyKeyForBindingKey(const QString& binding) const
{
    // The picture's changes are announced under "image", so the "value" binding has to be mapped
    // to that key.
    return binding == QStringLiteral("value") ? QStringLiteral("image") : binding;
}

const std::shared_ptr<platform::Image>& ZVDroppableImageView::image() const
{
    return cell()->image();
}

void ZVDroppableImageView::setImage(std::shared_ptr<platform::Image> image)
{
    changeValueForKey(u"image", [&] { cell()->setImage(std::move(image)); });
    ZVAppKit::notifyBoundObjectForKey(*this, QStringLiteral("value"));
}

std::shared_ptr<platform::Image> ZVDroppableImageView::imageForRepresentedObject()
{
    // An answer that holds a null picture has the same effect as no answer: setRepresentedObject
    // then tries the object itself.
    if (_delegate)
        if (auto answer = _delegate->imageViewImageForRepresentedObject(*this, _representedObject))
            return *answer;
    return nullptr;
}

void ZVDroppableImageView::setRepresentedObject(const Value& object)
{
    // The object must be stored first, because imageForRepresentedObject takes no argument and
    // reads the member.
    changeValueForKey(u"representedObject", [&] { _representedObject = object; });
    std::shared_ptr<platform::Image> picture = imageForRepresentedObject();
    if (!picture) {
        if (object.isString())
            picture = platform::Image::imageWithContentsOfFile(object.toString());
        else
            picture = object.objectAs<platform::Image>();
    }
    if (picture && !picture->isValid())
        picture = nullptr;   // an unreadable file shows an empty view
    // Called even with a null picture, so the old one is removed and the "value" binding hears of
    // it.
    setImage(std::move(picture));
    setNeedsDisplay();
}

void ZVDroppableImageView::updateRepresentedObject(const Value& object)
{
    setRepresentedObject(object);
    ZVAppKit::notifyBoundObjectForKey(*this, QStringLiteral("representedObject"));
}

void ZVDroppableImageView::keyDown(const platform::Event& event)
{
    const char16_t c = ZVAppKit::detail::firstKeyCharacter(event);
    // 127 and 8 are the ASCII delete and backspace characters. Clearing stores an empty value and
    // notifies the binding; the delegate is still asked, and may give a picture for the empty
    // value.
    if (c == ZVAppKit::detail::DeleteFunctionKey || c == 127 || c == 8)
        updateRepresentedObject(Value());
    // Every other key is ignored here and goes no further.
}

// ---- Drops

void ZVDroppableImageView::registerForDraggedTypes(const QStringList& types)
{
    m_draggedTypes = types;
    // With an empty list Qt stops sending drag events to the view altogether.
    setAcceptDrops(!types.isEmpty());
}

bool ZVDroppableImageView::takesTypesOf(const QMimeData* data) const
{
    if (!data)
        return false;
    // One registered type among the offered formats is enough.
    for (const QString& type : m_draggedTypes)
        if (data->hasFormat(platform::Pasteboard::mimeTypeForType(type)))
            return true;
    return false;
}

std::optional<std::uint64_t> ZVDroppableImageView::draggingEntered(const platform::DraggingInfo& info)
{
    // A disabled view or one without a delegate refuses outright. Because draggingUpdated calls
    // this too, the delegate is asked again on each accepted move, not just on entry.
    if (!isEnabled() || !_delegate)
        return platform::DragOperationNone;
    return _delegate->imageViewValidateDrop(*this, info).value_or(platform::DragOperationNone);
}

std::optional<bool> ZVDroppableImageView::performDragOperation(const platform::DraggingInfo& info)
{
    return _delegate ? _delegate->imageViewAcceptDrop(*this, info).value_or(false) : false;
}

namespace {

platform::DraggingInfo infoOf(const QDropEvent& event, QWidget* view)
{
    // The event's position is relative to the view, while DraggingInfo is given window
    // coordinates: a pointer at (5, 6) in a view placed at (30, 40) becomes (35, 46).
    const QPointF inWindow = view->mapTo(view->window(), event.position().toPoint());
    return platform::DraggingInfo(event.mimeData(), platform::Point(inWindow.x(), inWindow.y()),
                                  platform::DraggingInfo::operationsFromQt(event.possibleActions()), view->window());
}

void answer(QDropEvent* event, std::uint64_t operation)
{
    // The delegate's answer is cut down to what the drag source allows. If it answers copy and
    // move but the source offers only copy, only copy is left to choose from.
    const Qt::DropAction action = platform::DraggingInfo::dropActionFromOperation(operation &
                                                                                 platform::DraggingInfo::operationsFromQt(event->possibleActions()));
    if (operation != platform::DragOperationNone && action != Qt::IgnoreAction) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace

void ZVDroppableImageView::dragEnterEvent(QDragEnterEvent* event)
{
    // Filtered before the delegate is asked, so it does not have to judge types the owner never
    // registered.
    if (!takesTypesOf(event->mimeData())) {
        event->ignore();
        return;
    }
    answer(event, draggingEntered(infoOf(*event, this)).value_or(platform::DragOperationNone));
}

void ZVDroppableImageView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!takesTypesOf(event->mimeData())) {
        event->ignore();
        return;
    }
    answer(event, draggingUpdated(infoOf(*event, this)).value_or(platform::DragOperationNone));
}

void ZVDroppableImageView::dropEvent(QDropEvent* event)
{
    const platform::DraggingInfo info = infoOf(*event, this);
    // The type test comes first, so performDragOperation, which may change the model, does not run
    // for a foreign type. concludeDragOperation follows only a drop that was taken.
    if (takesTypesOf(event->mimeData()) && performDragOperation(info).value_or(false)) {
        event->acceptProposedAction();
        concludeDragOperation(info);
    } else {
        event->ignore();
    }
}
