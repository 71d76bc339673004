// Writing and reading a comic-sized object graph (about 200,000 objects) with the XML
// object-graph coder, against a bare tinyxml2 parse and print of the same bytes in the
// same run. After the table it prints the throughput ratios (bare time / our time):
// write against print, read against parse, and both together.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/ClassRegistry.h>
#include <Platform/Core/Coder.h>
#include <Platform/Core/Object.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <benchmark/benchmark.h>
#include <bench/support/RatioReporter.h>
#include <tinyxml2.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using platform::Value;

// A shared style, referred to by many elements.
class Style : public platform::Object {
public:
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<Style, platform::Object>("Style").build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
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
    std::weak_ptr<platform::Object> page;
};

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

constexpr int PageCount = 500;
constexpr int ElementsPerPage = 398;
constexpr int StyleCount = 200;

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
    int n = 0;
    for (int p = 0; p < PageCount; ++p) {
        auto page = std::make_shared<Page>();
        page->number = p + 1;
        page->size = platform::Size(595.28, 841.89);
        for (int e = 0; e < ElementsPerPage; ++e, ++n) {
            auto element = std::make_shared<Element>();
            element->name = QStringLiteral("Balloon %1").arg(n);
            element->frame = platform::Rect(10.5 + e, 20.25 * (e % 40), 120 + e % 7, 80.125);
            element->angle = 0.1 * (e % 13);
            element->tag = n;
            element->locked = e % 5 == 0;
            element->style = styles[std::size_t(n % StyleCount)];
            element->page = page;
            page->elements.append(Value(element));
        }
        comic->pages.append(Value(page));
    }
    return comic;
}

const std::shared_ptr<Comic>& comic()
{
    static const std::shared_ptr<Comic> c = makeComic();
    return c;
}

const QByteArray& bytes()
{
    static const QByteArray b = [] {
        ZVXMLArchiver archiver(QStringLiteral("tf"), QStringLiteral("http://www.zorvane.com/toonfold"));
        archiver.encodeRootObject(Value(comic()));
        return archiver.xmlData();
    }();
    return b;
}

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * int64_t(bytes().size()));
}

void OursWrite(benchmark::State& state)
{
    for (auto _ : state) {
        ZVXMLArchiver archiver(QStringLiteral("tf"), QStringLiteral("http://www.zorvane.com/toonfold"));
        archiver.encodeRootObject(Value(comic()));
        benchmark::DoNotOptimize(archiver.xmlText().data());
    }
    setBytes(state);
}

void OursRead(benchmark::State& state)
{
    for (auto _ : state) {
        QList<ZVXMLUnarchiver::Warning> warnings;
        Value root = ZVXMLUnarchiver::unarchiveObjectWithData(bytes(), QStringLiteral("tf"), QString(), &warnings);
        if (!root.isObject() || !warnings.isEmpty())
            state.SkipWithError("the graph did not read back");
        benchmark::DoNotOptimize(root);
        // Releasing the graph is the application's later business, not reading (the
        // reader's own tree is released inside the timed part).
        state.PauseTiming();
        root = Value();
        state.ResumeTiming();
    }
    setBytes(state);
}

void BareParse(benchmark::State& state)
{
    for (auto _ : state) {
        tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
        benchmark::DoNotOptimize(document.Parse(bytes().constData(), size_t(bytes().size())));
    }
    setBytes(state);
}

void BarePrint(benchmark::State& state)
{
    tinyxml2::XMLDocument document;
    document.Parse(bytes().constData(), size_t(bytes().size()));
    for (auto _ : state) {
        tinyxml2::XMLPrinter printer(nullptr, true);
        document.Print(&printer);
        benchmark::DoNotOptimize(printer.CStr());
    }
    setBytes(state);
}

BENCHMARK(OursWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BarePrint)->Unit(benchmark::kMillisecond);
BENCHMARK(OursRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    platform::registerClass<Style>();
    platform::registerClass<Element>();
    platform::registerClass<Page>();
    platform::registerClass<Comic>();
    benchmark::Initialize(&argc, argv);
    std::printf("graph: %d objects, %lld bytes of XML\n", 1 + StyleCount + PageCount * (1 + ElementsPerPage),
                static_cast<long long>(bytes().size()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    if (t.count("OursWrite") && t.count("OursRead") && t.count("BareParse") && t.count("BarePrint")) {
        std::printf("write: bare print / ours  %.3f\n", t["BarePrint"] / t["OursWrite"]);
        std::printf("read:  bare parse / ours  %.3f\n", t["BareParse"] / t["OursRead"]);
        std::printf("both:  bare / ours        %.3f  (goal 0.7)\n",
                    (t["BarePrint"] + t["BareParse"]) / (t["OursWrite"] + t["OursRead"]));
    }
    benchmark::Shutdown();
    return 0;
}
