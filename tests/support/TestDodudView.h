#pragma once

// A comic view for the Qt tools' tests: the fixture comic's two pages as a strip on a
// ZVZoomView (flipped, y down), answering the view services from the strip. The space
// bar switches to the pan tool while held and back to the selection tool (none yet:
// no tool) on its release; mouse events go to the active tool.

#include <ZVDodudKit/AppKit/Tools/HVDodudViewServices.h>
#include <ZVAppKit/Views/ZVZoomView.h>

#include <tests/support/EditingFixtures.h>

#include <memory>

class HVTool;
class HVToolAppKitInterface;

namespace editingtest {

class TestDodudView;

// The view's stand-in object: what dodudViewForOperator answers, forwarding to the view.
class TestDodudViewObject : public platform::Object, public HVDodudViewServices {
public:
    explicit TestDodudViewObject(TestDodudView& view) : m_view(view) {}

    float currentScale() const override;
    platform::Rect visibleRect() const override;
    bool isFlipped() const override { return true; }
    void scrollPoint(platform::Point point) override;
    void setNeedsDisplay() override;
    platform::Point convertEventToPointInView(const platform::Event& event) const override;
    platform::Point convertPointToPage(platform::Point point, const std::shared_ptr<Page>& page) const override;
    platform::Point convertPointFromPage(platform::Point point, const std::shared_ptr<Page>& page) const override;
    platform::Rect convertRectToPage(platform::Rect rect, const std::shared_ptr<Page>& page) const override;
    platform::Rect convertRectFromPage(platform::Rect rect, const std::shared_ptr<Page>& page) const override;
    std::shared_ptr<Page> pageAtPoint(platform::Point point) const override;
    void setDocumentCursor(const QCursor* cursor) override;
    void beginDragSession(std::shared_ptr<platform::DragSession> session, const platform::Event& press) override;
    std::shared_ptr<HVOperatorDelegate> toolOperatorDelegate() override;

private:
    TestDodudView& m_view;
};

// The tool delegate of the test view: the fixture's, with the view object as the view.
class TestDodudViewDelegate : public TestToolDelegate {
public:
    TestDodudViewDelegate(std::shared_ptr<PageStrip> strip, std::weak_ptr<TestDodudViewObject> view)
        : TestToolDelegate(std::move(strip)), m_view(std::move(view)) {}
    std::shared_ptr<platform::Object> dodudViewForOperator(HVOperator&) override { return m_view.lock(); }

private:
    std::weak_ptr<TestDodudViewObject> m_view;
};

class TestDodudView : public ZVZoomView {
public:
    explicit TestDodudView(const EditingComic& comic);
    ~TestDodudView() override;

    bool isFlipped() const override { return true; }

    const std::shared_ptr<TestDodudViewObject>& services() const { return m_services; }
    const std::shared_ptr<TestDodudViewDelegate>& toolDelegate() const { return m_delegate; }
    const std::shared_ptr<PageStrip>& strip() const { return m_strip; }

    // The active tool, or null (the selection tool is not there yet).
    const std::shared_ptr<HVTool>& activeTool() const { return m_activeTool; }
    void setActiveTool(std::shared_ptr<HVTool> tool);
    const QCursor* documentCursor() const { return m_documentCursor; }
    void setDocumentCursor(const QCursor* cursor);

    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void keyDown(const platform::Event& event) override;
    void keyUp(const platform::Event& event) override;

private:
    HVToolAppKitInterface* activeInterface() const;

    std::shared_ptr<PageStrip> m_strip;
    std::shared_ptr<TestDodudViewObject> m_services;
    std::shared_ptr<TestDodudViewDelegate> m_delegate;
    std::shared_ptr<HVTool> m_activeTool;
    const QCursor* m_documentCursor = nullptr;
};

}  // namespace editingtest
