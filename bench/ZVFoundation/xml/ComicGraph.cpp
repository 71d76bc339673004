/*
 * Builds a made-up comic in memory, archives it to XML and checks whether a decoded graph has the
 * same structure. The comic owns styles and pages, pages own elements, and elements share styles
 * and point back weakly to their page. Each class writes and reads its fields under matching keys.
 * The graph and its XML are each made on first use and then kept, the XML from that same graph, so
 * isComic can test a decoded root against the numbering makeComic gave it.
 */
#include <bench/ZVFoundation/xml/ComicGraph.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/ClassRegistry.h>
#include <Platform/Core/Coder.h>
#include <Platform/Core/Object.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <memory>
#include <mutex>
#include <vector>

namespace benchgraph {

using platform::Value;

namespace {

// A shared style, referred to by many elements.
class Style : public platform::Object {
public:
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<Style, platform::Object>("Style").build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    // The keys and their types have to agree with initWithCoder below; a key changed on one side
    // alone loses the field on decoding. The same holds for the other classes here.
    void encodeWithCoder(platform::Coder& coder) const override
    {
        coder.encodeObject(name, u"name");
        coder.encodeObject(attributes, u"attributes");
    }
    bool initWithCoder(platform::Coder& coder) override
    {
        name = coder.decodeObjectForKey(u"name").toString();
        attributes = coder.decodeObjectForKey(u"attributes").toMap();
        return true;
    }
    QString name;
    platform::ValueMap attributes;
};

// An element of a page, with the kinds of fields the comic model stores.
class Element : public platform::Object {
public:
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<Element, platform::Object>("Element").build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    void encodeWithCoder(platform::Coder& coder) const override
    {
        coder.encodeObject(name, u"name");
        coder.encodeRect(frame, u"frame");
        coder.encodeDouble(angle, u"angle");
        coder.encodeInt(tag, u"tag");
        coder.encodeBool(locked, u"locked");
        coder.encodeObject(style, u"style");
        // Written as a conditional object because it is a link back to the owner: an element
        // should not by itself pull its page into the archive. An expired page gives a null
        // pointer here.
        coder.encodeConditionalObject(page.lock(), u"page");
    }
    bool initWithCoder(platform::Coder& coder) override
    {
        name = coder.decodeObjectForKey(u"name").toString();
        frame = coder.decodeRectForKey(u"frame");
        angle = coder.decodeDoubleForKey(u"angle");
        tag = coder.decodeIntForKey(u"tag");
        locked = coder.decodeBoolForKey(u"locked");
        style = coder.decodeObjectForKey(u"style").objectAs<Style>();
        page = coder.decodeObjectForKey(u"page").toObject();
        return true;
    }
    QString name;
    platform::Rect frame;
    double angle = 0;
    int tag = 0;
    bool locked = false;
    std::shared_ptr<Style> style;
    // Weak, because the page already owns its elements and a strong link back would form a cycle
    // that is never freed. Something else has to keep the page alive, here the comic's page list.
    std::weak_ptr<platform::Object> page;
};

// Owns its elements as an ordered list; the order matters, since isComic compares tags by
// position.
class Page : public platform::Object {
public:
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<Page, platform::Object>("Page").build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    void encodeWithCoder(platform::Coder& coder) const override
    {
        coder.encodeInt(number, u"pageNumber");
        coder.encodeSize(size, u"size");
        coder.encodeObject(elements, u"elements");
    }
    bool initWithCoder(platform::Coder& coder) override
    {
        number = coder.decodeIntForKey(u"pageNumber");
        size = coder.decodeSizeForKey(u"size");
        elements = coder.decodeObjectForKey(u"elements").toList();
        return true;
    }
    int number = 0;
    platform::Size size;
    platform::ValueList elements;
};

// The root of the graph. Styles are encoded before pages, so they come ahead of the elements that
// refer to them.
class Comic : public platform::Object {
public:
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<Comic, platform::Object>("Comic").build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    void encodeWithCoder(platform::Coder& coder) const override
    {
        coder.encodeObject(styles, u"styles");
        coder.encodeObject(pages, u"pages");
    }
    bool initWithCoder(platform::Coder& coder) override
    {
        styles = coder.decodeObjectForKey(u"styles").toList();
        pages = coder.decodeObjectForKey(u"pages").toList();
        return true;
    }
    platform::ValueList styles;
    platform::ValueList pages;
};

// Values come from the loop indices alone, so each run builds the same comic.
std::shared_ptr<Comic> makeComic()
{
    auto comic = std::make_shared<Comic>();
    std::vector<std::shared_ptr<Style>> styles;
    for (int s = 0; s < StyleCount; ++s) {
        auto style = std::make_shared<Style>();
        style->name = QStringLiteral("Style %1").arg(s);
        style->attributes = {{QStringLiteral("fill_color"), Value(QStringLiteral("0.5 0.25 1 1"))},
                             {QStringLiteral("line_width"), Value(1.5 + s)},
                             {QStringLiteral("shadow"), Value(s % 2 == 0)}};
        styles.push_back(style);
        comic->styles.append(Value(style));
    }
    // Counts elements across pages and not within one, so the second page starts at
    // ElementsPerPage. isComic recounts in the same way.
    int n = 0;
    for (int p = 0; p < PageCount; ++p) {
        auto page = std::make_shared<Page>();
        page->number = p + 1;
        page->size = platform::Size(595.28, 841.89);
        for (int e = 0; e < ElementsPerPage; ++e, ++n) {
            auto element = std::make_shared<Element>();
            element->name = QStringLiteral("Balloon %1").arg(n);
            // For e = 8 this gives (18.5, 162) at 121 x 80.125; y starts over after 40 elements,
            // the width after 7.
            element->frame = platform::Rect(10.5 + e, 20.25 * (e % 40), 120 + e % 7, 80.125);
            element->angle = 0.1 * (e % 13);
            element->tag = n;
            element->locked = e % 5 == 0;
            // Elements take the styles in rotation and share the objects, with no copy for each
            // element.
            element->style = styles[std::size_t(n % StyleCount)];
            element->page = page;
            page->elements.append(Value(element));
        }
        comic->pages.append(Value(page));
    }
    return comic;
}

}  // namespace

// Can be called repeatedly and from several threads; the registration runs once.
void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::registerClass<Style>();
        platform::registerClass<Element>();
        platform::registerClass<Page>();
        platform::registerClass<Comic>();
    });
}

const Value& comic()
{
    static const Value c(makeComic());
    return c;
}

// Archives on the first call and returns the same bytes afterwards, so a caller that wants to time
// something else should call it once beforehand.
const QByteArray& comicXML()
{
    static const QByteArray b = [] {
        ZVXMLArchiver archiver(Prefix, URL);
        archiver.encodeRootObject(comic());
        return archiver.xmlData();
    }();
    return b;
}

// Tests structure and links: the counts, the tags, the page links and the presence of a style.
// Names, frames and angles are not compared.
bool isComic(const Value& root)
{
    const auto c = root.objectAs<Comic>();
    if (!c || c->styles.size() != StyleCount || c->pages.size() != PageCount)
        return false;
    int n = 0;
    for (const Value& p : c->pages) {
        const auto page = p.objectAs<Page>();
        if (!page || page->elements.size() != ElementsPerPage)
            return false;
        for (const Value& e : page->elements) {
            // A null result means a value of another class. Tags must run 0, 1, 2 and so on
            // through the pages, so a lost, repeated or swapped element fails, and the back link
            // must lead to this very page object, not an equal one.
            const auto element = e.objectAs<Element>();
            if (!element || element->tag != n++ || element->page.lock() != page || !element->style)
                return false;
        }
    }
    return true;
}

}  // namespace benchgraph
