// The lettering element: the deform outline and its maintenance, text and font
// operations, transforms, hit testing, coding and copying, and which changes rebuild
// which stage of the glyph pipeline.

#include "LetteringTestSupport.h"

#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Type/ZVFontPortability.h>

#include <tests/support/LogCapture.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/FontManager.h>

#include <gtest/gtest.h>

using namespace letteringtest;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

class LetteringTest : public modeltest::ModelTest {};

std::shared_ptr<StyleDef> letteringStyle(double fontSize = 48)
{
    auto style = Stylesheet::defaultStyleForType(QStringLiteral("Lettering"));
    style->changeValue(dejaVuBold(fontSize).toValue(), StyleFontFont);
    return style;
}

std::shared_ptr<Lettering> lettering(Size size = Size(200, 50), const QString& text = QStringLiteral("Lettering"))
{
    return std::make_shared<Lettering>(size, letteringStyle(), text);
}

std::vector<Point> locations(const Path& path)
{
    std::vector<Point> points;
    for (const auto& node : path.nodes())
        points.push_back(node->location());
    return points;
}

// Moves a node of the editing copy and hands the copy back, as the reshape editor does.
void drag(Lettering& l, std::size_t index, Point offset)
{
    std::shared_ptr<Path> editing = l.editingPath();
    PathNode& node = *editing->nodes()[index];
    node.changeLocation(Point(node.location().x + offset.x, node.location().y + offset.y));
    if (index == 1 && !l.topNodeIsEdited())
        l.setTopNodeIsEdited(true);
    if (index == 4 && !l.bottomNodeIsEdited())
        l.setBottomNodeIsEdited(true);
    l.replacePath(*editing);
}

// How often each stage of the glyph pipeline ran while the block ran.
struct Rebuilds {
    int glyphs = 0, bounds = 0, bent = 0;
};
template <class F>
Rebuilds countRebuilds(Lettering& l, F&& change)
{
    l.glyphOutlinePath();   // everything built before
    tftest::ZVLoggingLevelScope level(ZVLogLevelDebug);
    tftest::LogCapture log;
    change();
    l.glyphOutlinePath();
    return {log.count(QStringLiteral("_regenerateGlyphsFromText")), log.count(QStringLiteral("_rebuildGlyphsBounds")),
            log.count(QStringLiteral("rebuilding cached path"))};
}

}  // namespace

TEST_F(LetteringTest, ANewLetteringHasTheFramesOutline)
{
    auto l = lettering();
    ASSERT_TRUE(l->path());
    const Path& path = *l->path();
    EXPECT_TRUE(path.closed());
    EXPECT_EQ(locations(path),
              (std::vector<Point>{{0, 0}, {100, 0}, {200, 0}, {200, 50}, {100, 50}, {0, 50}}));
    EXPECT_TRUE(near(l->center(), Point(100, 25)));
    EXPECT_TRUE(near(l->size(), Size(200, 50)));
    const auto& n = path.nodes();
    const std::vector<std::int32_t> types{PathNode::SemiCurveOut, PathNode::FullCurve,   PathNode::SemiCurveIn,
                                          PathNode::SemiCurveOut, PathNode::FullCurve,   PathNode::SemiCurveIn};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(n[i]->type(), types[i]) << i;
    // The maintenance puts the middle handles a third of the way to the corners and the
    // corner handles half-way to those.
    EXPECT_TRUE(near(n[1]->controlPoint1(), Point(66.6667, 0), 1e-3));
    EXPECT_TRUE(near(n[1]->controlPoint2(), Point(133.3333, 0), 1e-3));
    EXPECT_TRUE(near(n[0]->controlPoint2(), Point(33.33335, 0), 1e-3));
    EXPECT_TRUE(near(n[4]->controlPoint1(), Point(133.3333, 50), 1e-3));
    EXPECT_TRUE(near(n[4]->controlPoint2(), Point(66.6667, 50), 1e-3));

    // The outline builder's own middle nodes (kept once the node counts as edited):
    // handles 0.175 of the chord either side, the bottom one running right to left.
    l->setTopNodeIsEdited(true);
    l->setBottomNodeIsEdited(true);
    l->setPathFromDeformPoints({Point(-100, -25), Point(100, -25), Point(100, 25), Point(-100, 25), Point(0, -25),
                                Point(0, 25)});
    EXPECT_TRUE(near(l->path()->nodes()[1]->controlPoint1(), Point(65, 0)));
    EXPECT_TRUE(near(l->path()->nodes()[1]->controlPoint2(), Point(135, 0)));
    EXPECT_TRUE(near(l->path()->nodes()[4]->controlPoint1(), Point(135, 50)));
    EXPECT_TRUE(near(l->path()->nodes()[4]->controlPoint2(), Point(65, 50)));
    // A raised top-middle point lands three quarters of its rise above the chord.
    l->setPathFromDeformPoints({Point(-100, -25), Point(100, -25), Point(100, 25), Point(-100, 25), Point(0, -65),
                                Point(0, 25)});
    EXPECT_TRUE(near(l->path()->nodes()[1]->location(), Point(100, -30)));

    // The editing copy has corners but for the middle nodes, and is a copy.
    std::shared_ptr<Path> editing = l->editingPath();
    for (std::size_t i : {0, 2, 3, 5})
        EXPECT_EQ(editing->nodes()[i]->type(), PathNode::Corner) << i;
    EXPECT_EQ(editing->nodes()[1]->type(), PathNode::FullCurve);
    EXPECT_EQ(editing->nodes()[4]->type(), PathNode::FullCurve);
    EXPECT_EQ(l->path()->nodes()[0]->type(), PathNode::SemiCurveOut);

    // Sized for its text.
    EXPECT_TRUE(near(Lettering::letteringWithStyleAndText(letteringStyle(48), QStringLiteral("abc"))->size(), Size(72, 48)));
    EXPECT_TRUE(near(Lettering::letteringWithStyleAndText(letteringStyle(6), QStringLiteral("a"))->size(), Size(10, 10)));
    EXPECT_EQ(std::make_shared<Lettering>(Size(100, 40), letteringStyle())->string(), QStringLiteral("Lettering"));
}

TEST_F(LetteringTest, MiddleNodesFollowTheirCornersUntilTheUserMovesThem)
{
    auto l = lettering();
    // The top-left corner up by 20: the top-middle node goes to the new midpoint.
    drag(*l, 0, Point(0, -20));
    EXPECT_TRUE(near(l->path()->nodes()[1]->location(), Point(100, -10)));
    EXPECT_FALSE(l->topNodeIsEdited());
    EXPECT_TRUE(near(l->frame(), Rect(0, -20, 200, 70)));
    // Once dragged, the middle node stays where the user put it.
    drag(*l, 1, Point(0, -30));
    EXPECT_TRUE(l->topNodeIsEdited());
    const Point placed = l->path()->nodes()[1]->location();
    EXPECT_TRUE(near(placed, Point(100, -40)));
    drag(*l, 2, Point(0, -20));
    EXPECT_TRUE(near(l->path()->nodes()[1]->location(), placed));
    // The corner handles still point half-way to the middle node's handles.
    const auto& n = l->path()->nodes();
    EXPECT_TRUE(near(n[2]->controlPoint1(), Point((n[2]->location().x + n[1]->controlPoint2().x) / 2,
                                                  (n[2]->location().y + n[1]->controlPoint2().y) / 2)));
    // The bottom-middle node, never moved, follows.
    drag(*l, 3, Point(40, 0));
    EXPECT_TRUE(near(l->path()->nodes()[4]->location(), Point(120, 50)));
}

TEST_F(LetteringTest, TransformsActOnTheOutline)
{
    auto l = lettering();
    drag(*l, 1, Point(0, -20));
    l->moveToPoint(Point(300, 300));
    EXPECT_TRUE(near(l->center(), Point(300, 300)));
    EXPECT_TRUE(near(l->path()->nodes()[0]->location(), Point(200, 285)));
    EXPECT_TRUE(near(l->path()->nodes()[1]->location(), Point(300, 265)));

    l->resizeToSize(Size(140, 35));
    EXPECT_TRUE(near(l->size(), Size(140, 35)));
    EXPECT_TRUE(near(l->center(), Point(300, 300)));
    // Rotation turns the drawing, not the outline.
    const std::vector<Point> before = locations(*l->path());
    l->rotateByDegrees(30);
    EXPECT_EQ(locations(*l->path()), before);
    EXPECT_FLOAT_EQ(l->angle(), 30);

    // Flattened to no height and grown again: a new outline of the frame, never
    // infinite coordinates.
    auto flat = lettering();
    flat->resizeToSize(Size(200, 0));
    EXPECT_TRUE(near(flat->size(), Size(200, 0)));
    flat->resizeToSize(Size(200, 50));
    EXPECT_TRUE(near(flat->size(), Size(200, 50)));
    for (const Point& p : locations(*flat->path()))
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(LetteringTest, TextAndFontOperations)
{
    // Each character keeps its average width.
    auto l = lettering(Size(120, 50), QStringLiteral("abcd"));
    l->changeString(QStringLiteral("abcdef"));
    EXPECT_EQ(l->string(), QStringLiteral("abcdef"));
    EXPECT_TRUE(near(l->size(), Size(180, 50)));
    {
        tftest::LogCapture log;
        l->changeString(QString());
        EXPECT_EQ(log.count(QStringLiteral("trying to set an empty string: ")), 1);
        EXPECT_EQ(l->string(), QStringLiteral("abcdef"));
        EXPECT_TRUE(near(l->size(), Size(180, 50)));
    }
    // A lettering without text takes half the font's point size per character.
    auto empty = lettering(Size(120, 50), QString());
    empty->changeString(QStringLiteral("abc"));
    EXPECT_TRUE(near(empty->size(), Size(72, 50)));

    // A point bigger: the frame grows by a tenth.
    auto f = lettering();
    f->makeFontBigger();
    EXPECT_EQ(f->font().pointSize(), 49);
    EXPECT_TRUE(near(f->size(), Size(220, 55), 1e-4));
    auto g = lettering();
    g->makeFontSmaller();
    EXPECT_EQ(g->font().pointSize(), 47);
    EXPECT_TRUE(near(g->size(), Size(180, 45), 1e-4));

    // Family, face and traits through the font manager and the font assistant.
    auto h = lettering();
    EXPECT_EQ(h->selectedFontFamily(), Value(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(h->bold());
    h->setBold(false);
    EXPECT_FALSE(h->bold());
    EXPECT_EQ(h->font().familyName(), QStringLiteral("DejaVu Sans"));
    h->setItalic(true);
    EXPECT_TRUE(h->italic());
    h->setSelectedFontFamily(Value(QStringLiteral("DejaVu Serif")));
    EXPECT_EQ(h->font().familyName(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(h->selectedFontSize().isNil());
    EXPECT_TRUE(h->fontFamilyValid() && h->fontStyleValid());
    EXPECT_FALSE(h->fontSizeValid() || h->fontColorValid());
}

TEST_F(LetteringTest, DefaultStyle)
{
    tftest::LogCapture log;
    auto style = Stylesheet::defaultStyleForType(QStringLiteral("Lettering"));
    EXPECT_EQ(log.count(QStringLiteral("Font: 'BadaBoom BB' not available defaulting to system font")), 1);
    const platform::Font font = platform::Font::fromValue(style->valueForKey(StyleFontFont));
    EXPECT_EQ(font, zvUserFontOfSize(48));
    EXPECT_EQ(style->valueForKey(StyleStrokeColor), Color::colorWithCalibratedRed(0.3, 0, 0, 1).toValue());
    EXPECT_EQ(style->valueForKey(StyleStrokeOutlineAltColor), Color::colorWithCalibratedRed(1, 1, 0.5, 1).toValue());
    EXPECT_FLOAT_EQ(style->floatValueForKey(StyleStrokeWidth), 1.5f);
    EXPECT_EQ(style->intValueForKey(StyleStrokeOutlineCount), 3);
    EXPECT_EQ(style->intValueForKey(StyleStrokeJoinStyle), 1);
    EXPECT_TRUE(style->boolValueForKey(StyleStrokeEnabled));
    EXPECT_TRUE(style->boolValueForKey(StyleFillEnabled));
    EXPECT_TRUE(style->boolValueForKey(StyleLetteringJoined));
    const auto gradient = style->valueForKey(StyleFillGradient).objectAs<ZVGradient>();
    ASSERT_TRUE(gradient);
    EXPECT_FLOAT_EQ(gradient->angle(), 90);
    EXPECT_EQ(style->valueForKey(StyleFontColor), Color::colorWithCalibratedWhite(0, 1).toValue());
    EXPECT_EQ(Lettering::requiredStyleFragments(),
              (QStringList{"composite", "stroke", "shadow", "fill", "texture", "font", "lettering", "3D"}));
}

TEST_F(LetteringTest, HitTestingUsesTheOutlineNotTheGlyphs)
{
    auto l = lettering(Size(200, 50), QStringLiteral("I I"));
    l->moveToPoint(Point(200, 200));
    EXPECT_TRUE(l->containsPoint(Point(200, 200)));      // between the glyphs, inside the outline
    EXPECT_TRUE(l->containsPoint(Point(101, 200)));      // on the outline's stroke
    EXPECT_FALSE(l->containsPoint(Point(200, 240)));     // below the outline
    // An arched top: the raised middle is inside, the corner region above the chord
    // under the arch is not part of the frame's old rectangle only.
    drag(*l, 1, Point(0, -40));
    EXPECT_TRUE(l->containsPoint(Point(200, 160)));
    EXPECT_FALSE(l->containsPoint(Point(105, 150)));
    // Turned: tested in the element's own frame.
    l->rotateByDegrees(90);
    EXPECT_TRUE(l->containsPoint(Point(180, 200)));
    EXPECT_FALSE(l->containsPoint(Point(290, 200)));
}

TEST_F(LetteringTest, CodingRoundTripAndOlderDocuments)
{
    auto l = lettering(Size(200, 50), QStringLiteral("POW"));
    drag(*l, 1, Point(0, -15));
    l->setSpread(2.5f);
    l->setSkew(-1);
    l->setStagger(3);
    const QByteArray first = write(Value(l));
    auto back = read(first).objectAs<Lettering>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), QStringLiteral("POW"));
    EXPECT_FLOAT_EQ(back->spread(), 2.5f);
    EXPECT_FLOAT_EQ(back->skew(), -1);
    EXPECT_FLOAT_EQ(back->stagger(), 3);
    EXPECT_TRUE(back->topNodeIsEdited());
    EXPECT_FALSE(back->bottomNodeIsEdited());
    EXPECT_EQ(locations(*back->path()), locations(*l->path()));
    EXPECT_TRUE(near(back->frame(), l->frame()));
    EXPECT_EQ(write(Value(back)), first);
    EXPECT_FALSE(back->glyphOutlinePath()->isEmpty());

    // The six points of older documents: centre and size from their box, the outline
    // built through them.
    QByteArray legacy = first;
    const int from = legacy.indexOf("<tf:path>");
    const int to = legacy.indexOf("</tf:path>", from) + int(qstrlen("</tf:path>"));
    ASSERT_GT(from, 0);
    ASSERT_GT(to, from);
    QByteArray points;
    const Point p[6] = {{10, 20}, {210, 20}, {210, 70}, {10, 70}, {110, 0}, {110, 70}};
    for (int i = 0; i < 6; ++i)
        points += "<tf:point" + QByteArray::number(i) + "><zv:point zva:x=\"" + QByteArray::number(p[i].x) + "\" zva:y=\""
                  + QByteArray::number(p[i].y) + "\"/></tf:point" + QByteArray::number(i) + ">";
    legacy.replace(from, to - from, points);
    QList<ZVXMLUnarchiver::Warning> warnings;
    auto old = read(legacy, &warnings).objectAs<Lettering>();
    ASSERT_TRUE(old) << legacy.toStdString();
    auto built = lettering(Size(200, 70));
    built->moveToPoint(Point(110, 35));
    built->setTopNodeIsEdited(true);
    built->setPathFromDeformPoints({Point(-100, -15), Point(100, -15), Point(100, 35), Point(-100, 35), Point(0, -35),
                                    Point(0, 35)});
    EXPECT_EQ(locations(*old->path()), locations(*built->path()));
    EXPECT_TRUE(near(old->frame(), built->frame()));
    EXPECT_TRUE(near(old->frame(), Rect(10, 5, 200, 65)));

    // An outline that is not six nodes is replaced by the frame's; the text stays.
    QByteArray damaged = first;
    const int node = damaged.indexOf("<tf:PathNode");
    ASSERT_GT(node, 0);
    damaged.remove(node, damaged.indexOf("</tf:PathNode>", node) + int(qstrlen("</tf:PathNode>")) - node);
    tftest::LogCapture log;
    auto repaired = read(damaged).objectAs<Lettering>();
    ASSERT_TRUE(repaired) << damaged.toStdString();
    EXPECT_EQ(repaired->string(), QStringLiteral("POW"));
    EXPECT_EQ(repaired->path()->nodes().size(), 6u);
    EXPECT_TRUE(near(repaired->frame(), l->frame()));
    EXPECT_EQ(log.count(QStringLiteral("the frame's outline replaces it")), 1);
}

TEST_F(LetteringTest, CopiesAreIndependent)
{
    auto l = lettering(Size(200, 50), QStringLiteral("POW"));
    drag(*l, 4, Point(0, 10));
    l->setSpread(4);
    const Point centre = l->center();
    auto copy = std::static_pointer_cast<Lettering>(l->copy());
    EXPECT_EQ(copy->string(), l->string());
    EXPECT_FLOAT_EQ(copy->spread(), 4);
    EXPECT_TRUE(copy->bottomNodeIsEdited());
    EXPECT_EQ(locations(*copy->path()), locations(*l->path()));
    EXPECT_NE(copy->path().get(), l->path().get());
    // Built caches come along as copies of their own.
    ASSERT_EQ(copy->_transformedGlyphs().size(), l->_transformedGlyphs().size());
    EXPECT_NE(copy->_transformedGlyphs()[0].get(), l->_transformedGlyphs()[0].get());
    EXPECT_TRUE(copy->_transformedGlyphs()[0]->isEqual(*l->_transformedGlyphs()[0]));
    copy->moveToPoint(Point(500, 500));
    EXPECT_TRUE(near(l->center(), centre));
}

TEST_F(LetteringTest, EachChangeRebuildsOnlyWhatDependsOnIt)
{
    auto l = lettering(Size(200, 50), QStringLiteral("office"));
    struct Case {
        const char* what;
        std::function<void()> change;
        Rebuilds expected;
    };
    const Case cases[] = {
        {"move", [&] { l->moveToPoint(Point(400, 100)); }, {0, 0, 1}},
        {"resize", [&] { l->resizeToSize(Size(300, 80)); }, {0, 0, 1}},
        {"reshape", [&] { drag(*l, 1, Point(0, -10)); }, {0, 0, 1}},
        {"spread", [&] { l->setSpread(3); }, {0, 1, 1}},
        {"stagger through key-value coding", [&] { l->setValueForKey(Value(2.0f), u"stagger"); }, {0, 1, 1}},
        {"text", [&] { l->setString(QStringLiteral("POW")); }, {1, 1, 1}},
        {"the shared style's font, edited behind the element's back",
         [&] { l->styleDef()->changeValue(dejaVu(30).toValue(), StyleFontFont); }, {1, 1, 1}},
        {"font", [&] { l->setValueForKey(dejaVu(40).toValue(), StyleFontFont); }, {1, 1, 1}},
        {"ligatures off", [&] { l->setBoolValue(false, StyleLetteringJoined); }, {1, 1, 1}},
        {"a fill colour", [&] { l->setFloatValue(0.5f, StyleCompositeOpacity); }, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Rebuilds r = countRebuilds(*l, c.change);
        EXPECT_EQ(r.glyphs, c.expected.glyphs) << c.what;
        EXPECT_EQ(r.bounds, c.expected.bounds) << c.what;
        EXPECT_EQ(r.bent, c.expected.bent) << c.what;
    }
    // Ligatures follow "lettering_joined": the text is "POW" by now, so back to "office".
    l->setString(QStringLiteral("office"));
    l->setBoolValue(true, StyleLetteringJoined);
    EXPECT_EQ(l->glyphPaths().size(), 4u);
    l->setBoolValue(false, StyleLetteringJoined);
    EXPECT_EQ(l->glyphPaths().size(), 6u);
}

TEST_F(LetteringTest, TextBeingEditedIsAnnounced)
{
    auto l = lettering();
    modeltest::NotificationRecorder recorder({ElementWillChangeNotification, ElementChangedNotification});
    l->setTextIsBeingEdited(true);
    ASSERT_EQ(recorder.notifications.size(), 2);
    EXPECT_EQ(recorder.names(), (QStringList{ElementWillChangeNotification, ElementChangedNotification}));
    for (const auto& n : recorder.notifications)
        EXPECT_EQ(n.userInfo().value(ElementChangedNotificationDetails), Value(QStringLiteral("textIsBeingEdited")));
    EXPECT_TRUE(l->textIsBeingEdited());
}
