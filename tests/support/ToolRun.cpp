/*
 * Runs external programs for tests and collects their exit code and output. runTool does the work,
 * from start to timeout; the other functions find a program first, unpack a PDF with qpdf, or turn
 * a result into an assertion.
 */
#include <tests/support/ToolRun.h>

#include <tests/support/Files.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tftest {

ToolResult runTool(const QString& program, const QStringList& arguments, const ToolOptions& options)
{
    QProcess process;
    if (options.mergeOutput)
        process.setProcessChannelMode(QProcess::MergedChannels);
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    if (!options.environment.isEmpty()) {
        // Starts from the test's own environment, so the entries add to it or replace single
        // variables.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : options.environment) {
            // Splits at the first equals sign, so A=b=c sets A to b=c.
            const qsizetype equals = entry.indexOf(u'=');
            environment.insert(entry.left(equals), entry.mid(equals + 1));
        }
        process.setProcessEnvironment(environment);
    }
    ToolResult result;
    result.program = program;
    process.start(program, arguments);
    // This early return and the one after a timeout leave result.ran unset by this function, which
    // ranSuccessfully reports apart from a bad exit code.
    if (!process.waitForStarted(10000))
        return result;
    if (!options.input.isEmpty())
        process.write(options.input);
    // Signals end of input even when there was none, so a tool that reads standard input does not
    // wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(options.timeoutMs)) {
        process.kill();
        // Gives the killed process up to a second to end before the QProcess is destroyed.
        process.waitForFinished(1000);
        return result;
    }
    result.ran = true;
    // A crash has no meaningful exit code, so it is reported as -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    result.error = process.readAllStandardError();
    return result;
}

QString installedTool(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

std::optional<ToolResult> runInstalledTool(const QString& program, const QStringList& arguments,
                                           const ToolOptions& options)
{
    const QString path = installedTool(program);
    if (path.isEmpty())
        return std::nullopt;
    return runTool(path, arguments, options);
}

QByteArray uncompressedPDF(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.pdf")), out = dir.filePath(QStringLiteral("out.pdf"));
    if (!writeFile(in, pdf))
        return {};
    // qpdf's QDF form leaves streams uncompressed, and without object streams the objects appear
    // as plain text that a test can search.
    const ToolResult qpdf = runTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), in, out});
    EXPECT_TRUE(ranSuccessfully(qpdf));
    return qpdf.succeeded() ? readFile(out) : QByteArray();
}

::testing::AssertionResult ranSuccessfully(const ToolResult& result, QByteArray* output)
{
    if (result.succeeded()) {
        if (output)
            *output = result.output;
        return ::testing::AssertionSuccess();
    }
    if (!result.ran)
        return ::testing::AssertionFailure() << result.program.toStdString() << " did not start or did not finish in time";
    return ::testing::AssertionFailure() << result.program.toStdString() << " exited with " << result.exitCode << ": "
                                         << result.output.toStdString() << result.error.toStdString();
}

}  // namespace tftest
