/*
 * Reduces a list of elements to the ones a copy should hold. It first gathers the direct children
 * and the identities of all listed elements, then goes through the list once, keeping, replacing
 * or pruning each element and adding what belongs to each panel, and finally sorts by stacking
 * order. All branches add through one set of kept elements, so an element reached by several
 * routes enters the result once.
 */
#include <ZVDodudKit/Logic/Copying/HVSmartCopyPaster.h>

#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <QStringList>

#include <algorithm>
#include <unordered_set>

namespace {

QString describe(const Element::ElementList& elements)
{
    QStringList parts;
    for (const auto& element : elements)
        parts << (element ? element->description() : QStringLiteral("(null)"));
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString describe(const std::shared_ptr<Element>& element)
{
    return element ? element->description() : QStringLiteral("(null)");
}

}  // namespace

Element::ElementList HVSmartCopyPaster::adjustArrayForCopy(const Element::ElementList& elements)
{
    const char* function = __PRETTY_FUNCTION__;
    const bool tracing = zvShouldLog(ZVLogLevelTrace, function);
    const bool debugging = zvShouldLog(ZVLogLevelDebug, function);
    const auto debug = [&](int line, const QString& message) {
        if (debugging)
            zvWriteLogLine(ZVLogLevelDebug, function, line, message);
    };
    if (tracing)
        zvWriteLogLine(ZVLogLevelTrace, function, __LINE__, QStringLiteral("enter"));
    // The test is repeated outside the lambda because arguments are built before the call; without
    // it the descriptions would be assembled even with logging off.
    if (debugging)
        debug(__LINE__, QStringLiteral("array to prune: %1").arg(describe(elements)));

    // Every direct child of a listed element, gathered once: an element among them is
    // left to its container.
    std::unordered_set<const Element*> children;
    for (const auto& element : elements)
        if (element)
            for (const auto& child : element->elements())
                children.insert(child.get());
    std::unordered_set<const Element*> listed;
    // Null entries land here too, which is why the image test below checks the panel pointer
    // before looking it up.
    for (const auto& element : elements)
        listed.insert(element.get());

    Element::ElementList result;
    result.reserve(elements.size());
    std::unordered_set<const Element*> kept;
    const auto keep = [&](const std::shared_ptr<Element>& element) {
        if (!kept.insert(element.get()).second)
            return false;
        result.push_back(element);
        return true;
    };

    for (const auto& element : elements) {
        if (!element)
            continue;
        // A part is not added itself: its main element stands in for it. For two parts of one
        // balloon, the first keeps the balloon and the second finds it already kept. A part
        // without a main element is dropped.
        if (!element->isMainElement()) {
            const std::shared_ptr<Element> main = element->mainElement();
            if (main && !kept.contains(main.get())) {
                if (debugging)
                    debug(__LINE__, QStringLiteral("keeping %1").arg(describe(main)));
                keep(main);
            } else if (debugging) {
                debug(__LINE__, QStringLiteral("pruning %1").arg(describe(main)));
            }
            continue;
        }
        if (children.contains(element.get())) {
            if (debugging)
                debug(__LINE__, QStringLiteral("pruning %1").arg(describe(element)));
        } else if (element->isImage() && element->shouldClip() && element->panel() && listed.contains(element->panel().get())) {
            // Not added on its own turn: it is left to the listed panel, which adds the elements
            // its page reports for it.
            if (debugging)
                debug(__LINE__, QStringLiteral("deferring image %1").arg(describe(element)));
        } else if (!kept.contains(element.get())) {
            if (debugging)
                debug(__LINE__, QStringLiteral("keeping %1").arg(describe(element)));
            keep(element);
        }
        // A panel brings what belongs to it, even when it was pruned itself.
        if (const auto panel = std::dynamic_pointer_cast<Panel>(element)) {
            // Members skip the tests above and meet only the duplicate check in keep. A panel
            // without a page brings none.
            if (const std::shared_ptr<Page> page = panel->page())
                for (const auto& member : page->elementsReferencingPanel(panel)) {
                    if (debugging)
                        debug(__LINE__, QStringLiteral("inserting element %1").arg(describe(member)));
                    keep(member);
                }
        }
    }

    // Stable, so elements that compare equal stay in the order they were added: A at 5, B at 2 and
    // C at 2 come out as B, C, A.
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a->zIndexCompare(*b) < 0; });

    if (debugging)
        debug(__LINE__, QStringLiteral("adjusted array: %1").arg(describe(result)));
    if (tracing)
        zvWriteLogLine(ZVLogLevelTrace, function, __LINE__, QStringLiteral("exit"));
    return result;
}
