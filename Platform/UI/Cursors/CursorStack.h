#pragma once

// Cursors pushed over every window while a mode or a gesture lasts, over Qt's
// override-cursor stack: each push shows its cursor until the matching pop. The depth
// counts only what was pushed here, so a pop never takes away an override cursor set by
// someone else; a pop with nothing pushed does nothing (a DEBUG line in debug builds).
// popAll takes away every cursor pushed here (tests, a window closing mid-gesture).
//
// Main thread only.

class QCursor;

namespace platform {

class CursorStack {
public:
    static void push(const QCursor& cursor);
    static void pop();
    static void popAll();
    static int depth();
};

}  // namespace platform
