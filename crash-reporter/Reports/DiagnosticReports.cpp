#include <crash-reporter/Reports/DiagnosticReports.h>

#include <QDir>
#include <QFileInfo>

namespace tumblewire {

namespace {

// The application's folder inside the XDG state folder. An XDG variable that is not an
// absolute path is to be ignored, as the base-directory rules say.
QString applicationStateFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/Toonfold"));
}

}  // namespace

QString executableName()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName();
}

QString diagnosticReportsFolder()
{
    return applicationStateFolder() + QStringLiteral("/DiagnosticReports");
}

QString applicationLogFilePath()
{
    return applicationStateFolder() + u'/' + executableName() + QStringLiteral(".log");
}

}  // namespace tumblewire
