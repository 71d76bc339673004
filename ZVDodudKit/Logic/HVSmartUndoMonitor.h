#pragma once

// Switches undo tracking on for an open document and keeps it balanced. The document
// gives the comic its undo manager, makes the monitor with the comic, begins monitoring
// once its window is set up and ends it before it closes the comic. Meanwhile the
// monitor remembers the pages and elements that leave the comic (the undo manager keeps
// them alive and they are still observed, so that undo can bring them back) and, at the
// end, stops tracking each of them once.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>

#include <memory>
#include <vector>

class Dodud;
class Element;
class Page;

class HVSmartUndoMonitor : public platform::Object {
public:
    // initWithDodud: keeps the comic; nothing deleted yet; not monitoring.
    explicit HVSmartUndoMonitor(std::shared_ptr<Dodud> dodud);
    // Ends monitoring first when it is active.
    ~HVSmartUndoMonitor() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    const std::shared_ptr<Dodud>& dodud() const { return _dodud; }
    bool undoMonitoringIsActive() const { return _undoMonitoringIsActive; }
    const std::vector<std::shared_ptr<Element>>& deletedElements() const { return _deletedElements; }
    const std::vector<std::shared_ptr<Page>>& deletedPages() const { return _deletedPages; }

    // The comic's tracking begins, and its "pages" and "elements" are observed.
    void beginMonitoring();
    // Every deleted element and page stops being tracked (each once: those that go with
    // their main element or their page are left to it), then the comic's tracking ends.
    void endMonitoring();

    void observeValueForKeyPath(QStringView keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    // A removal adds what was removed to the deleted list (once); an insertion takes it out.
    void pagesChanged(const platform::KeyValueChange& change);
    void elementsChanged(const platform::KeyValueChange& change);
    void _eliminateRedundanciesInDeletedElements();

private:
    std::shared_ptr<Dodud> _dodud;
    std::vector<std::shared_ptr<Element>> _deletedElements;
    std::vector<std::shared_ptr<Page>> _deletedPages;
    bool _undoMonitoringIsActive = false;
};
