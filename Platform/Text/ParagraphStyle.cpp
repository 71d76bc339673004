/*
 * Gives a paragraph style its access by key, its equality, hash and description text. One table
 * pairs the key of each real-valued property with a pointer to its member; reading, writing,
 * comparing and hashing walk that table, so a length added there is covered by all four, while the
 * description lists its properties by hand. Enumerations and tab stops are handled apart, because
 * they need range checks or conversion. A style goes into a Value as a copy, so a later change to
 * the original does not reach it.
 */
#include <Platform/Text/ParagraphStyle.h>

#include <Platform/Core/NumberText.h>

#include <QHashFunctions>

namespace platform {

namespace {

// The real-valued properties, by key-value name.
struct LengthProperty {
    const char16_t* key;
    double ParagraphStyle::*member;
};
constexpr LengthProperty lengthProperties[] = {
    {u"lineSpacing", &ParagraphStyle::lineSpacing},
    {u"paragraphSpacing", &ParagraphStyle::paragraphSpacing},
    {u"headIndent", &ParagraphStyle::headIndent},
    {u"tailIndent", &ParagraphStyle::tailIndent},
    {u"firstLineHeadIndent", &ParagraphStyle::firstLineHeadIndent},
    {u"minimumLineHeight", &ParagraphStyle::minimumLineHeight},
    {u"maximumLineHeight", &ParagraphStyle::maximumLineHeight},
    {u"lineHeightMultiple", &ParagraphStyle::lineHeightMultiple},
    {u"paragraphSpacingBefore", &ParagraphStyle::paragraphSpacingBefore},
    {u"defaultTabInterval", &ParagraphStyle::defaultTabInterval},
};

}  // namespace

const ParagraphStyle& ParagraphStyle::defaultParagraphStyle()
{
    // Built at the first call and shared by reference from then on; callers copy it before they
    // change anything.
    static const ParagraphStyle style;
    return style;
}

std::vector<TextTab> ParagraphStyle::defaultTabStops()
{
    std::vector<TextTab> tabs;
    // Stops at 28, 56 and so on up to 336 points.
    for (int i = 1; i <= 12; ++i)
        tabs.emplace_back(NSLeftTabStopType, 28.0 * i);
    return tabs;
}

ParagraphStyle::ParagraphStyle() : tabStops(defaultTabStops()) {}

Value ParagraphStyle::valueForKey(QStringView key) const
{
    if (key == u"alignment")
        return Value(static_cast<unsigned long>(alignment));
    if (key == u"lineBreakMode")
        return Value(static_cast<unsigned long>(lineBreakMode));
    if (key == u"baseWritingDirection")
        return Value(static_cast<long>(baseWritingDirection));
    if (key == u"tabStops") {
        ValueList list;
        for (const TextTab& tab : tabStops)
            list.append(tab.toValue());
        return Value(std::move(list));
    }
    for (const auto& property : lengthProperties) {
        if (key == property.key)
            return Value(this->*property.member);
    }
    return Value();
}

bool ParagraphStyle::setValueForKey(const Value& value, QStringView key)
{
    if (key == u"tabStops") {
        if (!value.isList() && !value.isNilOrNull())
            return false;
        // The new stops are gathered aside first: a list whose third item is no TextTab is refused
        // with the old stops still in place.
        std::vector<TextTab> tabs;
        for (const Value& item : value.toList()) {
            const TextTab* tab = TextTab::fromValue(item);
            if (!tab)
                return false;
            tabs.push_back(*tab);
        }
        tabStops = std::move(tabs);
        return true;
    }
    // From here on each key takes a number, so a string or a list is refused before the key is
    // even looked at.
    if (!value.isNumber())
        return false;
    if (key == u"alignment") {
        const auto v = value.toInt64();
        // Checked on the wide integer before the cast, since the cast itself would take other
        // numbers too: 4 becomes natural alignment, 5 is refused.
        if (v < NSLeftTextAlignment || v > NSNaturalTextAlignment)
            return false;
        alignment = TextAlignment(v);
        return true;
    }
    if (key == u"lineBreakMode") {
        const auto v = value.toInt64();
        if (v < NSLineBreakByWordWrapping || v > NSLineBreakByTruncatingMiddle)
            return false;
        lineBreakMode = LineBreakMode(v);
        return true;
    }
    if (key == u"baseWritingDirection") {
        const auto v = value.toInt64();
        if (v < NSWritingDirectionNatural || v > NSWritingDirectionRightToLeft)
            return false;
        baseWritingDirection = WritingDirection(v);
        return true;
    }
    for (const auto& property : lengthProperties) {
        if (key == property.key) {
            // Lengths are stored as they come, with no range check.
            this->*property.member = value.toDouble();
            return true;
        }
    }
    return false;
}

Value ParagraphStyle::toValue() const
{
    return Value(std::make_shared<ParagraphStyle>(*this));
}

bool operator==(const ParagraphStyle& a, const ParagraphStyle& b)
{
    if (a.alignment != b.alignment || a.lineBreakMode != b.lineBreakMode
        || a.baseWritingDirection != b.baseWritingDirection || a.tabStops != b.tabStops)
        return false;
    for (const auto& property : lengthProperties) {
        if (a.*property.member != b.*property.member)
            return false;
    }
    return true;
}

bool ParagraphStyle::isEqual(const CustomValue& other) const
{
    // The cast is unchecked: `other` must already be known to be a ParagraphStyle.
    return *this == static_cast<const ParagraphStyle&>(other);
}

std::size_t ParagraphStyle::hash() const
{
    // Must agree with operator==, so whatever is hashed here has to be compared there. The writing
    // direction and the contents of the tabs are left out: styles that differ in just those share
    // a hash and are told apart by the comparison.
    std::size_t seed = qHashMulti(0, std::uint32_t(alignment), std::uint32_t(lineBreakMode), tabStops.size());
    for (const auto& property : lengthProperties)
        seed = qHashMulti(seed, this->*property.member);
    return seed;
}

QString ParagraphStyle::description() const
{
    // Each arg call fills the lowest numbers still open, so the calls must keep their order: %1,
    // then %2 to %9 in one call, then %10, then %11.
    QString text = QStringLiteral("Alignment %1, LineSpacing %2, ParagraphSpacing %3, ParagraphSpacingBefore %4, "
                                  "HeadIndent %5, TailIndent %6, FirstLineHeadIndent %7, LineHeight %8/%9, "
                                  "LineHeightMultiple %10, LineBreakMode %11, Tabs (")
                       .arg(int(alignment))
                       .arg(numbertext::generalString(lineSpacing), numbertext::generalString(paragraphSpacing),
                            numbertext::generalString(paragraphSpacingBefore), numbertext::generalString(headIndent),
                            numbertext::generalString(tailIndent), numbertext::generalString(firstLineHeadIndent),
                            numbertext::generalString(minimumLineHeight), numbertext::generalString(maximumLineHeight))
                       .arg(numbertext::generalString(lineHeightMultiple))
                       .arg(int(lineBreakMode));
    for (std::size_t i = 0; i < tabStops.size(); ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += tabStops[i].description();
    }
    return text + QLatin1Char(')');
}

}  // namespace platform
