#pragma once

// What the grid snapper asks of the comic view: the page whose grid applies (may be
// null) and whether a grid line passes through the page centre rather than its origin
// (the horizontal ruler's centred origin). Both questions are required.

#include <memory>

class HVSmartGridSnapper;
class Page;

class HVSmartGridSnapperDelegate {
public:
    virtual ~HVSmartGridSnapperDelegate() = default;

    virtual std::shared_ptr<Page> pageForSmartGridSnapper(HVSmartGridSnapper& snapper) = 0;
    virtual bool smartGridSnapperShouldCenterGridOnPage(HVSmartGridSnapper& snapper) = 0;
};
