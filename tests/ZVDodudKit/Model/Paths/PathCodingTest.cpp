// Paths and nodes in the document format: every field survives, keys in their order,
// the class names of older documents, damaged nodes.

#include <tests/support/ModelTestSupport.h>
#include <tests/support/PathTestSupport.h>

#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

// platform has a Path of its own: name what is used.
using platform::Point;
using platform::Value;
using namespace pathtest;

namespace {

// Builds archive XML by hand, so that a test can use class names and broken members that writing a
// Path would not produce.
class PathCodingTest : public modeltest::ModelTest {
protected:
    // The numbers go in as text, which lets a caller write "nan" for a coordinate. Both handles
    // lie at (0, 0) and the colinear flag is 1, whatever the type. The path itself takes oid 1, so
    // nodes start at 2.
    static QByteArray node(const char* cls, const char* oid, const char* type, const char* x, const char* y)
    {
        // The QByteArray has to come first: "<tf:" + cls would add two char pointers and not
        // compile.
        return QByteArray("<tf:") + cls + " zva:oid=\"" + oid + "\"><tf:type><zv:number zva:number=\"" + type
               + "\" zva:type=\"i\"/></tf:type><tf:location><zv:point zva:x=\"" + x + "\" zva:y=\"" + y
               + "\"/></tf:location><tf:colinear><zv:number zva:number=\"1\" zva:type=\"c\"/></tf:colinear>"
                 "<tf:cp1><zv:point zva:x=\"0\" zva:y=\"0\"/></tf:cp1><tf:cp2><zv:point zva:x=\"0\" zva:y=\"0\"/></tf:cp2></tf:"
               + cls + ">";
    }
    // The nodes are pasted in as they are, so the list can hold members of other kinds. Their
    // prefixes are declared only here, on the enclosing element.
    static QByteArray path(const char* cls, const QByteArray& nodes)
    {
        return document(QByteArray("<tf:") + cls
                        + " zva:oid=\"1\" xmlns:tf=\"http://www.zorvane.com/xml/tf\" "
                          "xmlns:zv=\"http://www.zorvane.com/xml/zv\" xmlns:zva=\"http://www.zorvane.com/xml/zva\">"
                          "<tf:closed><zv:number zva:number=\"1\" zva:type=\"c\"/></tf:closed>"
                          "<tf:editable><zv:number zva:number=\"0\" zva:type=\"c\"/></tf:editable>"
                          "<tf:nodes><zv:array>"
                        + nodes + "</zv:array></tf:nodes></tf:" + cls + ">");
    }
};

}  // namespace

TEST_F(PathCodingTest, EveryFieldSurvivesARoundTripAndWritesTheSameBytesAgain)
{
    // Gives four nodes: curve-out, curve-in, curve-out, curve-in. The Corner added below is the
    // fifth.
    auto path = Path::pathFromBezierPath(
        *build({M(0.5, 50), C({0, 20}, {20, 0}, {50, 0}), L(100, 50), C({100, 90}, {60, 100}, {50, 100}), Z(0, 0)}));
    // Conversion leaves a path not editable, so true has to come out of the document.
    path->setEditable(true);
    // Nodes with a single handle come out of the conversion colinear; clearing one puts both
    // values of the flag into the document.
    path->nodes()[3]->setColinear(false);
    path->addNode(PathNode::nodeWithPoint({-0.125, 12345.6}));   // a Corner; points keep six digits

    const QByteArray first = write(Value(path));
    QList<ZVXMLUnarchiver::Warning> warnings;
    const auto decoded = read(first, &warnings).objectAs<Path>();
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(warnings.isEmpty()) << warningTypes(warnings).join(u", ").toStdString();
    // Comparing bytes also catches a changed key order or number format, which comparing values
    // would miss.
    EXPECT_EQ(write(Value(decoded)), first);

    EXPECT_TRUE(decoded->closed());
    EXPECT_TRUE(decoded->editable());
    ASSERT_EQ(decoded->nodes().size(), path->nodes().size());
    for (std::size_t i = 0; i < path->nodes().size(); ++i) {
        EXPECT_TRUE(decoded->nodes()[i]->isEqual(*path->nodes()[i])) << decoded->nodes()[i]->description().toStdString();
        // isEqual() ignores the dirty flag, so it is checked apart, and before bezierPath() is
        // asked for below, because building the outline clears it.
        EXPECT_FALSE(decoded->nodes()[i]->dirty());
    }
    EXPECT_TRUE(decoded->bezierPath()->isEqual(*path->bezierPath()));

    // Keys in the order of the format: the path's, then each node's.
    const QString text = QString::fromUtf8(first);
    // Each search starts one past the last hit, so a key named twice has to occur twice. A missing
    // key gives -1, which fails the check and lets the next search start from the top.
    const auto order = [&](std::initializer_list<const char*> keys) {
        qsizetype at = -1;
        for (const char* key : keys) {
            const qsizetype next = text.indexOf(QStringLiteral("<tf:%1>").arg(QLatin1String(key)), at + 1);
            EXPECT_GT(next, at) << key;
            at = next;
        }
    };
    // The second "type" can only match in the second node, after the first node's cp2.
    order({"closed", "editable", "nodes", "type", "location", "colinear", "cp1", "cp2", "type"});
    // The space after the name keeps "<tf:PathNode" from matching.
    EXPECT_TRUE(text.contains(u"<tf:Path ")) << "written under the one path class";
    EXPECT_FALSE(text.contains(u"Mutable"));
}

TEST_F(PathCodingTest, OlderDocumentsNamesOfEditablePathsAndNodesRead)
{
    // Old and current node names stand side by side in one list. The third node is a FullCurve
    // (type 3) with both handles at (0, 0).
    const QByteArray older = path("MutablePath", node("MutablePathNode", "2", "0", "10", "20")
                                                     + node("PathNode", "3", "0", "30", "20")
                                                     + node("MutablePathNode", "4", "3", "30", "40"));
    QList<ZVXMLUnarchiver::Warning> warnings;
    const auto decoded = read(older, &warnings).objectAs<Path>();
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(warnings.isEmpty()) << warningTypes(warnings).join(u", ").toStdString();
    EXPECT_TRUE(decoded->closed());
    ASSERT_EQ(decoded->nodes().size(), 3u);
    EXPECT_EQ(decoded->nodes()[2]->type(), PathNode::FullCurve);
    // Corner to corner is a line. The last two segments each take one handle from the full curve
    // at (30, 40), and the corner at the other end supplies its own location.
    expectElements(*decoded->bezierPath(), {M(10, 20), L(30, 20), C({30, 20}, {0, 0}, {30, 40}), C({0, 0}, {10, 20}, {10, 20}),
                                            Z(10, 20)});
}

TEST_F(PathCodingTest, DamagedNodesAreLeftOutAndTheRestOfThePathStays)
{
    // A node at a point that is no number, a member of another kind, and one node twice.
    const QByteArray damaged = path("Path", node("PathNode", "2", "0", "10", "20") + node("PathNode", "3", "0", "nan", "5")
                                                + "<zv:string zva:string=\"node\"/>"
                                                + "<zv:object-ref zva:oid=\"2\"/>" + node("PathNode", "4", "0", "30", "40"));
    QList<ZVXMLUnarchiver::Warning> warnings;
    const auto decoded = read(damaged, &warnings).objectAs<Path>();
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(warnings.isEmpty());
    ASSERT_EQ(decoded->nodes().size(), 2u);
    EXPECT_EQ(decoded->nodes()[0]->location(), Point(10, 20));
    EXPECT_EQ(decoded->nodes()[1]->location(), Point(30, 40));

    // Nodes that are not a list cost the path.
    const QByteArray noList = document(
        "<tf:Path zva:oid=\"1\" xmlns:tf=\"http://www.zorvane.com/xml/tf\" xmlns:zv=\"http://www.zorvane.com/xml/zv\" "
        "xmlns:zva=\"http://www.zorvane.com/xml/zva\"><tf:nodes><zv:string zva:string=\"x\"/></tf:nodes></tf:Path>");
    // The result is nil, not a path without nodes; a bad member inside a proper list costs only
    // itself.
    EXPECT_TRUE(read(noList, &warnings).isNil());
    EXPECT_FALSE(warnings.isEmpty());
}
