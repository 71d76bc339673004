#pragma once

// The main thread's side of the tests where a worker draws a deep copy of a page: the
// page itself is edited in every way a user can while the worker runs.

#include <atomic>
#include <memory>

class Dodud;
class Page;
class ZVCoalescingUndoManager;

namespace modeltest {

class ConcurrentPageEditor {
public:
    // Gives the comic an undo manager and starts tracking, as an open document does.
    explicit ConcurrentPageEditor(Dodud& comic);
    ~ConcurrentPageEditor();
    ConcurrentPageEditor(const ConcurrentPageEditor&) = delete;
    ConcurrentPageEditor& operator=(const ConcurrentPageEditor&) = delete;

    // Moves every element of the page, overrides its opacity, changes its style's stroke,
    // and adds an element (removed again every other round), one undo group a round, until
    // `done`. Returns the rounds made.
    int editUntil(const std::shared_ptr<Page>& page, const std::atomic<bool>& done);

private:
    Dodud& m_comic;
    std::shared_ptr<ZVCoalescingUndoManager> m_undo;
};

}  // namespace modeltest
