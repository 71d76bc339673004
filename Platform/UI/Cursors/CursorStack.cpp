/*
 * Pairs Qt's application-wide override cursors with a count of its own: push raises both, and pop
 * lowers both only while the count is above zero.
 */
#include <Platform/UI/Cursors/CursorStack.h>

#include <Platform/Core/SystemLog.h>

#include <QCursor>
#include <QGuiApplication>

namespace platform {

namespace {

int g_depth = 0;

}  // namespace

void CursorStack::push(const QCursor& cursor)
{
    QGuiApplication::setOverrideCursor(cursor);
    ++g_depth;
}

void CursorStack::pop()
{
    if (g_depth == 0) {
#ifndef NDEBUG
        systemLog(QStringLiteral("DEBUG: CursorStack::pop with no cursor pushed"));
#endif
        return;
    }
    --g_depth;
    QGuiApplication::restoreOverrideCursor();
}

void CursorStack::popAll()
{
    // Each pop lowers the count by one, so this ends at zero.
    while (g_depth > 0)
        pop();
}

int CursorStack::depth()
{
    return g_depth;
}

}  // namespace platform
