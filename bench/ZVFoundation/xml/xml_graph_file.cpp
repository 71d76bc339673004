// xml_graph_file write <path> | read <path> | parse <path>
// Writes the benchmark graph to a file as a document is saved (gzip when the path ends
// in "gz"), or opens such a file as a document is opened and checks that the whole graph
// came back; for bench/xml_open_vs_xmllint.sh to time in a fresh process beside xmllint.
// Reading exits without releasing the graph, as an application keeps its document.
// "parse" is the floor under reading: tinyxml2 alone parses the file's text (inflated
// with zlib first when it is gzip) and releases its tree.

#include <bench/ZVFoundation/xml/ComicGraph.h>

#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <QFile>

#include <tinyxml2.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool parseOnly(const char* path)
{
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (!std::string(path).ends_with("gz")) {
        FILE* file = std::fopen(path, "rb");
        const bool parsed = file && document.LoadFile(file) == tinyxml2::XML_SUCCESS;
        if (file)
            std::fclose(file);
        return parsed;
    }
    gzFile in = gzopen(path, "rb");
    if (!in)
        return false;
    std::string text;
    char chunk[1 << 16];
    for (int n; (n = gzread(in, chunk, sizeof chunk)) > 0;)
        text.append(chunk, size_t(n));
    gzclose(in);
    return document.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc == 3 ? argv[1] : "";
    if (command != "write" && command != "read" && command != "parse") {
        std::fprintf(stderr, "usage: %s write <path> | read <path> | parse <path>\n", argv[0]);
        return 2;
    }
    if (command == "parse")
        return parseOnly(argv[2]) ? 0 : 1;
    benchgraph::registerClasses();
    const QString path = QFile::decodeName(argv[2]);
    platform::Error error;
    if (command == "write") {
        if (!ZVXMLArchiver::archiveRootObject(benchgraph::comic(), path, benchgraph::Prefix, benchgraph::URL, &error)) {
            std::fprintf(stderr, "write failed: %s\n", qPrintable(error.localizedFailureReason()));
            return 1;
        }
        return 0;
    }
    QList<ZVXMLUnarchiver::Warning> warnings;
    const platform::Value root =
        ZVXMLUnarchiver::unarchiveObjectWithFile(path, benchgraph::Prefix, benchgraph::URL, &warnings, &error);
    if (!benchgraph::isComic(root) || !warnings.isEmpty()) {
        std::fprintf(stderr, "read failed: %s\n",
                     root.isNil() ? qPrintable(error.localizedFailureReason()) : "the graph did not read back whole");
        return 1;
    }
    std::fflush(nullptr);
    std::_Exit(0);
}
