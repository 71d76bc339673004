#pragma once

// What the text element tests share: the caption style with a known font, plain and
// styled strings, and the text element's laid-out lines.

#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/Text/Caption.h>
#include <ZVDodudKit/Model/Text/TextElement.h>

#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/TextAttributes.h>

#include <gtest/gtest.h>

#include <memory>

namespace texttest {

inline platform::Font dejaVu(double size)
{
    const platform::Font font = platform::Font::fontWithName(QStringLiteral("DejaVuSans"), size);
    EXPECT_FALSE(font.isNull()) << "DejaVu Sans is not installed";
    return font;
}

// A fresh copy of the default caption style, so that tests may change it.
inline std::shared_ptr<StyleDef> captionStyle(double pointSize = 12)
{
    auto style = Stylesheet::defaultStyleForType(QStringLiteral("Caption"));
    style->changeValue(dejaVu(pointSize).toValue(), StyleFontFont);
    return style;
}

inline platform::AttributedString text(const QString& s, double pointSize = 12)
{
    platform::ValueMap attributes;
    attributes.insert(platform::NSFontAttributeName, dejaVu(pointSize).toValue());
    return platform::AttributedString(s, attributes);
}

// A text element of the frame with the text.
inline std::shared_ptr<TextElement> textElement(platform::Size size, const QString& s, double pointSize = 12)
{
    auto element = std::make_shared<TextElement>(size, captionStyle(pointSize));
    element->setString(text(s, pointSize));
    return element;
}

inline const QString& kLorem()
{
    static const QString s = QStringLiteral(
        "Meanwhile, far below the city, the old machine woke up and began to hum a tune nobody had heard in "
        "a hundred years.");
    return s;
}

}  // namespace texttest
