/*
 * Makes a splitter with zero-width handles whose panes cannot be dragged shut.
 */
#include <Application/UI/Chrome/TFSplitView.h>

TFSplitView::TFSplitView(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    setHandleWidth(0);
    setChildrenCollapsible(false);
}
