#pragma once

// What the browser tests use: items made of real photos (and the shipped stamps and
// textures), a delegate that records what the browser tells it and answers drag and
// drop requests as told, a target that counts the commands it gets, and key events.

#include <ZVAppKit/Browser/ZVImageBrowserDataSource.h>
#include <ZVAppKit/Browser/ZVImageBrowserDelegate.h>

#include <Platform/UI/Events/Event.h>
#include <Platform/UI/Events/Responder.h>
#include <Platform/UI/Images/Image.h>

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace tftest {

struct BrowserItem {
    std::shared_ptr<platform::Image> image;
    QString label;
};

// The test photos, in name order, each with its file's base name (throws when they are
// missing, naming the folder).
std::vector<BrowserItem> photoItems();
// The shipped stamps and textures (the resources' "Stamps" and "Textures" folders).
std::vector<BrowserItem> shippedArtItems();
// The path of a test photo by file name.
QString photoPath(const QString& name);

class ItemSource : public ZVImageBrowserDataSource {
public:
    explicit ItemSource(std::vector<BrowserItem> items = {}) : items(std::move(items)) {}
    std::size_t numberOfItemsInImageBrowser(ZVImageBrowser&) override { return items.size(); }
    std::shared_ptr<platform::Image> imageBrowserImageForItemAtIndex(ZVImageBrowser&, std::size_t i) override
    {
        return i < items.size() ? items[i].image : nullptr;
    }
    QString imageBrowserLabelForItemAtIndex(ZVImageBrowser&, std::size_t i) override
    {
        return i < items.size() ? items[i].label : QString();
    }
    std::vector<BrowserItem> items;
};

class RecordingDelegate : public ZVImageBrowserDelegate {
public:
    void imageBrowserDidSelectItemAtIndex(ZVImageBrowser&, std::size_t index) override { selected.push_back(index); }
    std::optional<bool> imageBrowserShowMenuForItemAtIndex(ZVImageBrowser&, std::size_t index) override
    {
        if (noMenuItems.empty())
            return std::nullopt;
        return std::find(noMenuItems.begin(), noMenuItems.end(), index) == noMenuItems.end();
    }
    std::optional<bool> imageBrowserItemAtIndexIsDraggable(ZVImageBrowser&, std::size_t index) override
    {
        draggableAsked.push_back(index);
        return draggable;
    }
    std::optional<bool> imageBrowserWriteItems(ZVImageBrowser&, const std::vector<std::size_t>& items,
                                               platform::Pasteboard& pasteboard) override;
    std::uint64_t imageBrowserValidateDrop(ZVImageBrowser&, const platform::DraggingInfo&, std::size_t row,
                                           std::size_t column, int operation) override
    {
        proposals.push_back({row, column, operation});
        return dropAnswer;
    }
    bool imageBrowserAcceptDrop(ZVImageBrowser&, const platform::DraggingInfo&, std::size_t row, std::size_t column,
                                int operation) override
    {
        drops.push_back({row, column, operation});
        return acceptDrops;
    }
    void didEndSelectionForImageBrowser(ZVImageBrowser&) override { ++ends; }

    struct Proposal {
        std::size_t row, column;
        int operation;
    };
    std::vector<std::size_t> selected;
    std::vector<std::size_t> noMenuItems;       // items that offer no menu (empty: not answered)
    std::vector<std::size_t> draggableAsked;
    std::vector<std::vector<std::size_t>> written;
    bool draggable = true;
    bool writes = true;
    std::uint64_t dropAnswer = 0;
    bool acceptDrops = true;
    std::vector<Proposal> proposals;
    std::vector<Proposal> drops;
    int ends = 0;
};

// A responder that answers commands and counts them by name.
class CountingTarget : public platform::Responder {
public:
    explicit CountingTarget(const QStringList& commands);
    QMap<QString, int> counts;
    QStringList order;
};

platform::Event keyEvent(int qtKey, const QString& text = {}, QWidget* window = nullptr);

}  // namespace tftest
