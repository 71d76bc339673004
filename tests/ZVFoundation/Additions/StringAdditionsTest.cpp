/*
 * Pins down the helpers for strings, URLs, numbers and dates, mainly through tables of input and
 * expected output. Each loop prints its input on failure, so a broken row can be found without a
 * debugger. In the tables a null pointer stands for an expected null or missing result. The number
 * and date tests change the process-wide C locale or the default QLocale and set both to C at the
 * end, because later tests in the same process would otherwise see the change.
 */
#include <ZVFoundation/Additions/NSDate+ZVAdditions.h>
#include <ZVFoundation/Additions/NSNumber+ZVAdditions.h>
#include <ZVFoundation/Additions/NSString+ZVAdditions.h>
#include <ZVFoundation/Additions/NSURL+ZVAdditions.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include <clocale>
#include <cstdio>

namespace {

using namespace ZVAdditions;

TEST(StringAdditions, NextString)
{
    // Only the last word after a blank is looked at. If it starts with an integer that integer is
    // raised by one, as in "Style 9" to "Style 10"; otherwise " 2" is appended, which turns the
    // empty name into " 2".
    const std::pair<const char*, const char*> cases[] = {
        {"Style", "Style 2"},
        {"Style 9", "Style 10"},
        {"My Style 1 1", "My Style 1 2"},
        {"Style -1", "Style 0"},
        {"Style 0", "Style 1"},
        {"Style 2a", "Style 3"},           // a leading integer counts
        {"Style 00", "Style 00 2"},        // reads as 0 but is not exactly "0"
        {"Style two", "Style two 2"},
        {"7", "7 2"},                      // a single word is never counted up
        {"", " 2"},
        {"Style  3", "Style  4"},          // split at single blanks, joined the same way
        {"Style 9223372036854775807", "Style 9223372036854775807 2"},   // would overflow
    };
    for (const auto& [name, next] : cases)
        EXPECT_EQ(nextString(QString::fromUtf8(name)), QString::fromUtf8(next)) << name;
}

TEST(StringAdditions, EmailAddresses)
{
    const std::pair<const char*, bool> cases[] = {
        {"a@b.cd", true},     {"a@b.c", false},       {"@ab.cde", false}, {"ab@.cde", false},
        {"a@bc", false},      {"ab@cd", false},       {"x@y.z.ab", true}, {"a.b@cd", false},
        {"me@example.com", true},
    };
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(isValidEmailAddress(QString::fromUtf8(address)), valid) << address;
}

TEST(StringAdditions, XMLEncoding)
{
    // Existing entities are encoded again. "&<" shows that the ampersand must not be handled after
    // the others: replacing "<" first would give "&amp;&amp;lt;".
    const std::pair<const char*, const char*> cases[] = {
        {"a<b>c", "a&lt;b&gt;c"},
        {"\"q\" 'a'", "&quot;q&quot; &apos;a&apos;"},
        {"&amp;", "&amp;amp;"},
        {"&<", "&amp;&lt;"},
        {"plain", "plain"},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(xmlEncoding(QString::fromUtf8(text)), QString::fromUtf8(encoded)) << text;
}

TEST(StringAdditions, IdentifiersJoiningAndReplacing)
{
    // Upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12.
    const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QString a = stringWithUUID(), b = stringWithUUID();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
    EXPECT_EQ(stringByJoiningComponents({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, QStringLiteral(", ")),
              QStringLiteral("a, b, c"));
    EXPECT_EQ(stringByJoiningComponents({}, QStringLiteral(", ")), QString());
    // The predicate selects the tab and the line break; the blank already in "c d" is not selected
    // and stays.
    EXPECT_EQ(zvStringByReplacingOccurrencesOfCharactersInSet(QStringLiteral("a\tb\nc d"), [](char16_t c) { return c == u'\t' || c == u'\n'; },
                                                              u' '),
              QStringLiteral("a b c d"));
    // One side holds the composed letter, the other a plain e followed by a combining accent. They
    // differ as code units and match only after normalization.
    EXPECT_TRUE(zvNormalizedIsEqualToString(QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301")));
    EXPECT_FALSE(zvNormalizedIsEqualToString(QStringLiteral("cafe"), QStringLiteral("caf\u00e9")));
    EXPECT_EQ(unixFileSystemRepresentation(QStringLiteral("/tmp/\u00e9")), QByteArray("/tmp/\xc3\xa9"));
    EXPECT_EQ(resolveAliasFile(QStringLiteral("/no/such/file")), QStringLiteral("/no/such/file"));
}

TEST(StringAdditions, TemporaryPaths)
{
    // QDir::tempPath() can differ from /tmp through the environment, so both are covered.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("/tmp/x.png"), true},
        {QDir::tempPath() + QStringLiteral("/import/x.png"), true},
        {QStringLiteral("/home/u/Pictures/Photos Library.photoslibrary/originals/a.jpg"), true},
        {QStringLiteral("/x/iRaziAssetManagement/assets/sub/1.png"), true},
        {QStringLiteral("/home/u/Pictures/a.png"), false},
    };
    for (const auto& [path, temporary] : cases)
        EXPECT_EQ(isTemporaryPath(path), temporary) << path.toStdString();
}

TEST(StringAdditions, TypeIdentifiers)
{
    // The extension is matched without regard to case, as "b.JPG" shows, and different extensions
    // can lead to the same type. A missing or unknown extension gives an empty result.
    const std::pair<const char*, const char*> cases[] = {
        {"a.png", "public.png"},
        {"/x/b.JPG", "public.jpeg"},
        {"c.jpeg", "public.jpeg"},
        {"d.tif", "public.tiff"},
        {"e.gif", "com.compuserve.gif"},
        {"f.pdf", "com.adobe.pdf"},
        {"g.eps", "com.adobe.encapsulated-postscript"},
        {"My Comic.tftemplate", "com.zorvane.toonfold.format.template"},
        {"old.tf2tpl", "com.zorvane.toonfold2.template"},
        {"noextension", nullptr},
        {"h.qqqzz", nullptr},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(UTType(QString::fromUtf8(path)), type ? QString::fromUtf8(type) : QString()) << path;

    // A type conforms to itself and to its more general types. The template counts as a package,
    // not as plain data, and a path without a known type conforms to nothing, not even
    // public.item.
    const struct {
        const char* path;
        const char* type;
        bool conforms;
    } conformance[] = {
        {"a.png", "public.png", true},     {"a.png", "public.image", true}, {"a.png", "public.data", true},
        {"a.png", "com.adobe.pdf", false}, {"g.eps", "com.adobe.postscript", true},
        {"t.tftemplate", "com.apple.package", true}, {"t.tftemplate", "public.data", false},
        {"noextension", "public.item", false},
    };
    for (const auto& c : conformance)
        EXPECT_EQ(filePathConformsToUTType(QString::fromUtf8(c.path), QString::fromUtf8(c.type)), c.conforms) << c.path << " " << c.type;
}

TEST(URLAdditions, QueryAndFragmentVariables)
{
    // The query holds the awkward cases: "a" occurs twice and the first wins, "c=x=y" yields only
    // "x", and percent escapes are decoded.
    const QUrl url(QStringLiteral("https://example.com/p?a=1&b=%C3%A9t%C3%A9&c=x=y&a=2&flag&e=#tab=2&x=%20y"));
    const std::pair<const char*, const char*> query[] = {
        {"a", "1"}, {"b", "\u00e9t\u00e9"}, {"c", "x"}, {"e", ""}, {"flag", nullptr}, {"missing", nullptr},
    };
    for (const auto& [name, value] : query) {
        const QString v = valueForQueryVariable(url, QString::fromUtf8(name));
        // Null and empty are kept apart: "e=" has an empty value, while "flag" without an equals
        // sign gives null just like a missing name.
        EXPECT_EQ(v.isNull(), value == nullptr) << name;
        if (value) {
            EXPECT_EQ(v, QString::fromUtf8(value)) << name;
        }
    }
    EXPECT_EQ(valueForFragmentVariable(url, QStringLiteral("tab")), QStringLiteral("2"));
    EXPECT_EQ(valueForFragmentVariable(url, QStringLiteral("x")), QStringLiteral(" y"));
    // "a" exists only in the query, so the fragment lookup must not find it.
    EXPECT_TRUE(valueForFragmentVariable(url, QStringLiteral("a")).isNull());
    EXPECT_FALSE(isUbiquitous(url));
}

// The digits are those of the C formatter in the C locale, whatever the locale.
TEST(NumberAdditions, FloatTruncatedToPlaces)
{
    // German writes a decimal comma, which would upset code that formats or parses with the
    // current locale. If this locale is not installed, setlocale changes nothing.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const std::pair<float, int> cases[] = {{1.255f, 2}, {2.5f, 0}, {1.26f, 1}, {-0.0049f, 2}, {123.456f, 5}, {3.75f, -2}};
    for (const auto& [value, places] : cases) {
        // snprintf and strtof follow the current locale, so the expected value is worked out in
        // the C locale. The German one is set again before the tested call.
        std::setlocale(LC_ALL, "C");
        char text[64];
        // printf would treat a negative precision as absent and print six digits, hence the clamp
        // to 0. Despite the test's name the digits are rounded: 1.26 with one place gives 1.3, and
        // 3.75 with -2 places gives 4.
        std::snprintf(text, sizeof text, "%.*f", places < 0 ? 0 : places, double(value));
        const float expected = std::strtof(text, nullptr);
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        const platform::Value v = numberWithFloatTruncatedToPlaces(value, places);
        EXPECT_EQ(v.typeCode(), 'f');
        EXPECT_EQ(v.toFloat(), expected) << value << " " << places;
    }
    std::setlocale(LC_ALL, "C");
}

TEST(DateAdditions, StylesPickTheParts)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A Thursday at 15:04:09. The single-digit day and hour show that the parts are not padded,
    // and the seconds tell the medium time style from the short one.
    const QDateTime date(QDate(2023, 1, 5), QTime(15, 4, 9));
    EXPECT_TRUE(descriptionWithDateStyle(date, DateFormatterNoStyle, DateFormatterNoStyle).isEmpty());
    const QString shortDate = descriptionWithDateStyle(date, DateFormatterShortStyle, DateFormatterNoStyle);
    // Whether the year has two or four digits is left open.
    EXPECT_TRUE(shortDate.contains(QStringLiteral("1/5/"))) << shortDate.toStdString();
    const QString medium = descriptionWithDateStyle(date, DateFormatterMediumStyle, DateFormatterMediumStyle);
    EXPECT_TRUE(medium.contains(QStringLiteral("Jan 5, 2023"))) << medium.toStdString();
    EXPECT_TRUE(medium.contains(QStringLiteral("3:04:09"))) << medium.toStdString();
    const QString full = descriptionWithDateStyle(date, DateFormatterFullStyle, DateFormatterShortStyle);
    EXPECT_TRUE(full.startsWith(QStringLiteral("Thursday, January 5, 2023"))) << full.toStdString();
    // The short time style drops the seconds.
    EXPECT_FALSE(full.contains(QStringLiteral(":09")));
    QLocale::setDefault(QLocale::c());
}

}  // namespace
