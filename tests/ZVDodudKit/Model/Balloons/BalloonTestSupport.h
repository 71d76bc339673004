#pragma once

// What the balloon tests share: the balloon style with a known font, and balloons of one
// and of several bubbles.

#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>

#include <gtest/gtest.h>

#include <memory>

namespace balloontest {

inline platform::Font font(double size)
{
    platform::Font f = platform::Font::fontWithName(QStringLiteral("ComicNeue-Regular"), size);
    if (f.isNull())
        f = platform::Font::fontWithName(QStringLiteral("DejaVuSans"), size);
    EXPECT_FALSE(f.isNull()) << "neither Comic Neue nor DejaVu Sans is installed";
    return f;
}

// A fresh copy of the default balloon style, so that tests may change it.
inline std::shared_ptr<StyleDef> balloonStyle(double pointSize = 11)
{
    auto style = Stylesheet::defaultStyleForType(QStringLiteral("Balloon"));
    style->changeValue(font(pointSize).toValue(), StyleFontFont);
    style->changeValue(platform::Value(std::int32_t(1)), StyleTextHorizontalJustification);
    return style;
}

// A further bubble of the text at the point, added to the balloon.
inline std::shared_ptr<Bubble> addBubble(Balloon& balloon, platform::Point at, const QString& text,
                                         platform::Size size = platform::Size(90, 44))
{
    auto bubble = std::make_shared<Bubble>(size, balloon.type(),
                                           std::static_pointer_cast<Balloon>(balloon.shared_from_this()));
    balloon.addElement(bubble);
    bubble->setString(platform::AttributedString(text));
    bubble->updateStringFromStyle();
    bubble->moveToPoint(at);
    bubble->relayoutText();
    bubble->resizeToFitLayout();
    return bubble;
}

inline const QString& kFiveLines()
{
    static const QString s = QStringLiteral(
        "Listen! The old machine under the city woke up last night, and it has been humming the same tune "
        "ever since. Nobody remembers who built it, or why it stopped.");
    return s;
}

}  // namespace balloontest
