/*
 * Scrolls the document as the pointer drags it. A press builds a PanLoop holding the tool and its
 * drag session, and the view receives both as one shared object. Each move becomes a window-point
 * difference, which panByWindowDelta divides by the scale and applies to the visible origin. The
 * closed hand stays on the cursor stack for the length of the gesture, while selecting or
 * deselecting the tool changes the view's document cursor instead.
 */
#include <ZVDodudKit/AppKit/Tools/HVPanAppKitTool.h>

#include <ZVDodudKit/AppKit/Tools/HVDodudViewServices.h>

#include <Platform/UI/Cursors/CursorStack.h>
#include <Platform/UI/Events/DragSession.h>
#include <Platform/UI/Events/DragSessionClient.h>

#include <QCursor>

namespace {

// Static, so the pointer handed to setDocumentCursor stays valid after the tool is gone.
const QCursor& openHandCursor()
{
    static const QCursor cursor(Qt::OpenHandCursor);
    return cursor;
}

const QCursor& closedHandCursor()
{
    static const QCursor cursor(Qt::ClosedHandCursor);
    return cursor;
}

const QCursor& arrowCursor()
{
    static const QCursor cursor(Qt::ArrowCursor);
    return cursor;
}

// The pan gesture: owns its tool and its session, which the router holds through an
// aliasing pointer, so the three live together until the gesture's end.
class PanLoop : public platform::DragSessionClient {
public:
    explicit PanLoop(std::shared_ptr<HVPanAppKitTool> tool) : m_tool(std::move(tool)), m_session(*this, nullptr) {}

    platform::DragSession& session() { return m_session; }

    void dragSessionBegan(const platform::Event& press) override
    {
        m_last = press.locationInWindow();
        platform::CursorStack::push(closedHandCursor());
        m_pushed = true;
    }
    void dragSessionMoved(const platform::Event& event) override
    {
        const platform::Point location = event.locationInWindow();
        // Scrolling does not shift window coordinates, so this is the pointer's own motion; view
        // coordinates would change with every scroll.
        m_tool->panByWindowDelta(platform::Point(location.x - m_last.x, location.y - m_last.y));
        m_last = location;
    }
    void dragSessionEnded(const platform::Event&) override { popCursor(); }
    void dragSessionCancelled() override { popCursor(); }
    ~PanLoop() override { popCursor(); }

private:
    // Reached from the end, the cancel and the destructor; the flag matches one push with one pop.
    void popCursor()
    {
        if (m_pushed)
            platform::CursorStack::pop();
        m_pushed = false;
    }

    std::shared_ptr<HVPanAppKitTool> m_tool;
    platform::DragSession m_session;
    platform::Point m_last;
    bool m_pushed = false;
};

}  // namespace

const platform::ClassInfo& HVPanAppKitTool::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVPanAppKitTool, HVTool>("HVPanAppKitTool").build();
    return info;
}

void HVPanAppKitTool::initWithDodudView(HVDodudViewServices* view)
{
    _dodudView = view;
    if (view)
        setDelegate(view->toolOperatorDelegate());
}

void HVPanAppKitTool::willBeSelected()
{
    if (_dodudView)
        _dodudView->setDocumentCursor(&openHandCursor());
}

void HVPanAppKitTool::willBeDeselected()
{
    if (_dodudView)
        _dodudView->setDocumentCursor(&arrowCursor());
}

bool HVPanAppKitTool::mouseDown(const platform::Event& event)
{
    if (!_dodudView)
        return true;
    auto loop = std::make_shared<PanLoop>(std::dynamic_pointer_cast<HVPanAppKitTool>(shared_from_this()));
    std::shared_ptr<platform::DragSession> session(loop, &loop->session());
    _dodudView->beginDragSession(std::move(session), event);
    return true;
}

void HVPanAppKitTool::panByWindowDelta(platform::Point delta)
{
    if (!_dodudView)
        return;
    const float scale = _dodudView->currentScale();
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(scale > 0))
        return;
    const float dx = float(delta.x / scale);
    const float dy = float(delta.y / scale);
    const platform::Rect visible = _dodudView->visibleRect();
    // Window y grows downwards; an unflipped view's y grows upwards.
    const double viewDy = _dodudView->isFlipped() ? dy : -dy;
    // At scale 2 a delta of (10, 6) gives dx 5 and dy 3: an origin of (100, 100) becomes (95, 97)
    // in a flipped view and (95, 103) in an unflipped one.
    _dodudView->scrollPoint(platform::Point(visible.origin.x - dx, visible.origin.y - viewDy));
    _dodudView->setNeedsDisplay();
}
