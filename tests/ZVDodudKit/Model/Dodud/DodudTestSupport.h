#pragma once

// Small element classes for the comic's tests: a picture (clipped by panels, removed with
// them) and a balloon with bubbles and tails, under the class names the comic asks for.

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>

#include <Platform/Core/ClassRegistry.h>

#include <memory>

namespace dodudtest {

class Picture : public Element {
public:
    using Element::Element;
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<Picture, Element>("TestPicture").build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    bool isImage() const override { return true; }
};

class Balloon : public Element {
public:
    using Element::Element;
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<Balloon, Element>("Balloon").build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// A part of a balloon: not a main element; its balloon is its main element.
template <const char* Name>
class BalloonPart : public Element {
public:
    using Element::Element;
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<BalloonPart, Element>(Name).build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    bool isMainElement() const override { return false; }
    std::shared_ptr<Element> mainElement() const override { return balloon.lock(); }
    std::weak_ptr<Element> balloon;
};

inline constexpr char BubbleName[] = "Bubble";
inline constexpr char TailName[] = "Tail";
using Bubble = BalloonPart<BubbleName>;
using Tail = BalloonPart<TailName>;

// Registers the balloon classes while it lives.
struct BalloonClasses {
    BalloonClasses()
    {
        platform::registerClass<Balloon>();
        platform::registerClass<Bubble>();
        platform::registerClass<Tail>();
    }
    ~BalloonClasses()
    {
        for (const char* name : {"Balloon", BubbleName, TailName})
            platform::ClassRegistry::shared().unregisterClass(QString::fromLatin1(name));
    }
};

// A balloon of the bubbles and tails, added to the page through the comic.
struct BalloonParts {
    std::shared_ptr<Balloon> balloon;
    std::vector<std::shared_ptr<Bubble>> bubbles;
    std::vector<std::shared_ptr<Tail>> tails;
};

inline BalloonParts addBalloon(Dodud& comic, const std::shared_ptr<Page>& page, int bubbles, int tails)
{
    BalloonParts parts;
    parts.balloon = std::make_shared<Balloon>(platform::Size(80, 40), nullptr);
    for (int i = 0; i < bubbles; ++i) {
        auto bubble = std::make_shared<Bubble>(platform::Size(40, 20), nullptr);
        bubble->balloon = parts.balloon;
        parts.balloon->addElement(bubble);
        parts.bubbles.push_back(bubble);
    }
    for (int i = 0; i < tails; ++i) {
        auto tail = std::make_shared<Tail>(platform::Size(10, 10), nullptr);
        tail->balloon = parts.balloon;
        parts.balloon->addElement(tail);
        parts.tails.push_back(tail);
    }
    comic.addElementToElement(parts.balloon, page);
    return parts;
}

}  // namespace dodudtest
