/*
 * Keeps a border overlay as large as the scroll view and on top of its other children, at
 * construction and after every resize.
 */
#include <Application/UI/Chrome/TFScrollView.h>

#include <Application/UI/Chrome/detail/EdgeBorderOverlay.h>

#include <QResizeEvent>

TFScrollView::TFScrollView(QWidget* parent)
    : platform::ScrollView(parent), m_border(new ToonfoldUI::EdgeBorderOverlay(this))
{
    m_border->setGeometry(rect());
    m_border->raise();
}

void TFScrollView::resizeEvent(QResizeEvent* event)
{
    platform::ScrollView::resizeEvent(event);
    m_border->setGeometry(rect());
    m_border->raise();
}
