/*
 * Keeps a vector for the order and a set of raw pointers for quick membership, and changes both
 * together. The vector's shared ownership keeps each listed page alive, so an address in the set
 * cannot be reused by another page.
 */
#include <Application/Documents/detail/DirtyPageList.h>

#include <ZVDodudKit/Model/Pages/Page.h>

#include <algorithm>

namespace ToonfoldDocuments {

bool DirtyPageList::mark(const std::shared_ptr<Page>& page)
{
    // The insertion is also the duplicate test: `second` is false when the page is listed already.
    if (!page || !m_members.insert(page.get()).second)
        return false;
    m_pages.push_back(page);
    return true;
}

void DirtyPageList::remove(const Page* page)
{
    if (m_members.erase(page) == 0)
        return;
    // Compares addresses only, and keeps the order of the rest.
    std::erase_if(m_pages, [page](const std::shared_ptr<Page>& listed) { return listed.get() == page; });
}

void DirtyPageList::clear()
{
    m_pages.clear();
    m_members.clear();
}

}  // namespace ToonfoldDocuments
