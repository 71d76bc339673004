/*
 * Makes a splitter with 12-pixel handles and supplies the handle class that paints them, through
 * QSplitter's factory method.
 */
#include <Application/UI/Chrome/TFTabSplitView.h>

#include <Application/UI/Chrome/detail/TabSplitViewDivider.h>

TFTabSplitView::TFTabSplitView(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    setHandleWidth(12);
    setChildrenCollapsible(false);
}

QSplitterHandle* TFTabSplitView::createHandle()
{
    return new ToonfoldUI::TabSplitViewDivider(orientation(), this);
}
