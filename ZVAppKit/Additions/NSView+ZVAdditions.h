#pragma once

// Additions to views: ordering by position and the enclosing split view.

class QSplitter;
class QWidget;

namespace ZVAppKit {

// By the x of the frame origins: -1 when the first view's is smaller, 1 when larger,
// 0 when equal (sorts views left to right).
int compareSubviewsByX(const QWidget& view, const QWidget& other);

// The nearest ancestor that is a split view; null when there is none.
QSplitter* enclosingSplitView(const QWidget& view);

}  // namespace ZVAppKit
