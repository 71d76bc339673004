// xml_graph_file write <path> | read <path>
// Writes the benchmark graph to a file as a document is saved (gzip when the path ends
// in "gz"), or opens such a file as a document is opened and checks that the whole graph
// came back; for bench/xml_open_vs_xmllint.sh to time in a fresh process beside xmllint.
// Reading exits without releasing the graph, as an application keeps its document.

#include <bench/ZVFoundation/xml/ComicGraph.h>

#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "read") != 0)) {
        std::fprintf(stderr, "usage: %s write <path> | read <path>\n", argv[0]);
        return 2;
    }
    benchgraph::registerClasses();
    const QString path = QFile::decodeName(argv[2]);
    platform::Error error;
    if (std::strcmp(argv[1], "write") == 0) {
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
