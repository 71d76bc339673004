#pragma once

// The divider of TFTabSplitView (see there).

#include <QSplitterHandle>

namespace ToonfoldUI {

class TabSplitViewDivider : public QSplitterHandle {
public:
    TabSplitViewDivider(Qt::Orientation orientation, QSplitter* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ToonfoldUI
