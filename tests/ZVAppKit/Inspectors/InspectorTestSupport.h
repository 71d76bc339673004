#pragma once

// What the format bar, inspector panel and warnings tests share: a format bar form of
// three 40-point controls on a 30-point background, inspector panes of a chosen height,
// a panel class with nine tabs, a document window with a document, and a click for views.

#include <ZVAppKit/Inspectors/ZVInspector.h>
#include <ZVAppKit/Inspectors/ZVInspectorPanel.h>

#include <Platform/Core/UndoManager.h>
#include <Platform/UI/Events/Event.h>
#include <Platform/UI/Views/View.h>
#include <Platform/UI/Windows/Window.h>
#include <Platform/UI/Windows/WindowController.h>

#include <QString>

#include <memory>

namespace inspectortest {

// "TestFormatBar": a ZVFormatBarBackgroundView 300 × 30 with three 40 × 22 buttons.
void registerFormatBarForm();

// A document of the application's kind (or not), with an undo manager.
class Document : public platform::Responder {
public:
    explicit Document(bool comic = true) : m_comic(comic) {}
    bool isComic() const { return m_comic; }
    platform::UndoManager* undoManager() const override { return &m_undo; }

private:
    bool m_comic;
    mutable platform::UndoManager m_undo;
};

class ComicDelegate : public ZVInspectorPanelDelegate {
public:
    bool isOfDocumentClass(const platform::Responder& document) const override
    {
        const auto* d = dynamic_cast<const Document*>(&document);
        return d && d->isComic();
    }
};

// A document window (it can become main) whose controller shows the document.
class DocumentWindow {
public:
    explicit DocumentWindow(platform::Responder* document, platform::Rect frame = platform::Rect(80, 120, 500, 360));
    ~DocumentWindow();
    platform::Window* window() const { return m_window; }

private:
    platform::Window* m_window;
    std::unique_ptr<platform::WindowController> m_controller;
};

// Panes named "Tab<n>", 150 points high unless told.
class PaneInspector : public ZVInspector {
public:
    explicit PaneInspector(int number = 0) : m_number(number) {}
    QString nibName() const override { return QStringLiteral("TestInspectorPane"); }
    QString identifier() const override { return QStringLiteral("Tab%1InspectorItemIdentifier").arg(m_number); }
    QString tabTitle() const override { return QStringLiteral("Tab%1").arg(m_number); }
    std::shared_ptr<platform::Image> tabIcon() const override;
    void setNumber(int number) { m_number = number; }

private:
    int m_number;
};

std::shared_ptr<PaneInspector> paneInspector(int number);

class NineTabPanel : public ZVInspectorPanel {
public:
    void setupDefaultInspectors() override;
};

// Every panel gone, no delegate: the class-wide state as at launch.
void resetPanels();

bool click(platform::View& view, platform::Point point, std::uint64_t flags = 0);

}  // namespace inspectortest
