// The RTF of a 300-page script (about 1 MB of text; speakers in bold, parentheticals in
// italic, page headings underlined, a tab stop on every paragraph): read by our reader,
// against `unrtf --text` of the same file (a whole process, its output to /dev/null),
// and written by our writer, against our own reading. Each case runs in rounds in a
// random order (bench/README.md); the ratios are printed round by round.

#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/RTFReader.h>
#include <Platform/Text/RTFWriter.h>
#include <Platform/Text/TextAttributes.h>
#include <bench/support/BenchmarkComparison.h>

#include <tests/ZVDodudKit/Model/Script/ScriptSamples.h>

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace platform;

namespace {

platform::AttributedString& script()
{
    static platform::AttributedString s = [] {
        // One paragraph mark per paragraph, as RTF has (no "\r\n").
        const QString text = scriptsamples::sampleScript(18500, 11, 2).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const Value regular = Font::fontWithName(QStringLiteral("DejaVuSansMono"), 12).toValue();
        const Value bold = Font::fontWithName(QStringLiteral("DejaVuSansMono-Bold"), 12).toValue();
        const Value italic = Font::fontWithName(QStringLiteral("DejaVuSansMono-Oblique"), 12).toValue();
        ParagraphStyle style;
        style.tabStops = {TextTab(NSLeftTabStopType, 144), TextTab(NSRightTabStopType, 432)};
        platform::AttributedString result(text, {{NSFontAttributeName, regular}, {NSParagraphStyleAttributeName, style.toValue()}});
        const auto mark = [&](const QRegularExpression& pattern, const QString& key, const Value& value) {
            for (auto it = pattern.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                result.addAttribute(key, value, Range(std::uint64_t(m.capturedStart()), std::uint64_t(m.capturedLength())));
            }
        };
        mark(QRegularExpression(QStringLiteral("^[A-Z][A-Z .]+(?=:)"), QRegularExpression::MultilineOption), NSFontAttributeName, bold);
        mark(QRegularExpression(QStringLiteral("\\([a-zA-Z.]+\\)")), NSFontAttributeName, italic);
        mark(QRegularExpression(QStringLiteral("^(PAGE|Page) \\d+"), QRegularExpression::MultilineOption), NSUnderlineStyleAttributeName,
             Value(qint64(NSUnderlineStyleSingle)));
        return result;
    }();
    return s;
}

const QByteArray& rtf()
{
    static const QByteArray bytes = RTFWriter::RTFFromAttributedString(script());
    return bytes;
}

QString& rtfPath()
{
    static QString path;
    return path;
}

void OursRead(benchmark::State& state)
{
    std::uint64_t length = 0;
    for (auto _ : state)
        length = RTFReader::attributedStringWithRTF(rtf())->length();
    if (length != script().length())
        state.SkipWithError("the text read is not the script's");
    state.SetBytesProcessed(state.iterations() * rtf().size());
}

void OursWrite(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RTFWriter::RTFFromAttributedString(script()).size());
    state.SetBytesProcessed(state.iterations() * rtf().size());
}

// unrtf --text on the same file; a process of its own, its text to /dev/null.
void UnrtfText(benchmark::State& state)
{
    const QByteArray path = rtfPath().toLocal8Bit();
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* const args[] = {const_cast<char*>("unrtf"), const_cast<char*>("--text"), const_cast<char*>(path.constData()), nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "unrtf", &actions, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("unrtf failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * rtf().size());
}

// Wall time: unrtf's processor time is its own process's, which this one does not see
// (the processor-time ratio against it means nothing).
BENCHMARK(OursRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UnrtfText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("FONTCONFIG_FILE").isEmpty())
        qputenv("FONTCONFIG_FILE", TF_FONTCONFIG_FILE);
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    rtfPath() = folder.filePath(QStringLiteral("script.rtf"));
    QFile file(rtfPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf()) != rtf().size())
        return 1;
    file.close();
    std::size_t runs = 0;
    for (std::uint64_t i = 0; i < script().length(); ++runs) {
        Range run;
        script().attributesAtIndex(i, &run);
        i = run.max();
    }
    std::printf("script: %llu characters in %zu attribute runs, %.2f MB of RTF\n",
                static_cast<unsigned long long>(script().length()), runs, rtf().size() / 1e6);
    const std::vector<benchsupport::Comparison> comparisons = {
        {"OursRead / UnrtfText (goal at most 1)", {"OursRead/real_time"}, {"UnrtfText/real_time"}},
        {"OursWrite / OursRead (goal under 0.5)", {"OursWrite/real_time"}, {"OursRead/real_time"}},
    };
    return benchsupport::runComparisons(argc, argv, comparisons, {.alsoUnderHugePages = true});
}
