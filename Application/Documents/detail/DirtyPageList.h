#pragma once

// The pages whose thumbnails must be made again, in the order they were marked. Each page
// is listed once, and membership is answered in constant time: an editing session marks
// a page on every element change, so a scan of the list per change would cost more the
// longer the comic and the more pages wait.

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

class Page;

namespace ToonfoldDocuments {

class DirtyPageList {
public:
    const std::vector<std::shared_ptr<Page>>& pages() const { return m_pages; }
    std::size_t size() const { return m_pages.size(); }
    bool empty() const { return m_pages.empty(); }
    bool contains(const Page* page) const { return m_members.count(page) != 0; }

    // Appends the page unless it is listed already; whether it was added.
    bool mark(const std::shared_ptr<Page>& page);
    void remove(const Page* page);
    void clear();

private:
    std::vector<std::shared_ptr<Page>> m_pages;
    std::unordered_set<const Page*> m_members;
};

}  // namespace ToonfoldDocuments
