/*
 * Both functions take the launcher's path from the environment when it is set, else this
 * executable's own path; ProgramName keeps only its complete base name.
 */
#include "app/program_name.h"

#include "platform/program_handover.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ProgramName()
{
    // The window program was handed the command line by the launcher.
    const QString launcher = qEnvironmentVariable(kLauncherPathVariable);
    QString name = QFileInfo(launcher.isEmpty() ? QCoreApplication::applicationFilePath() : launcher)
                       .completeBaseName();
    // The chop of 7 removes exactly this suffix's seven characters: "scan-window" becomes "scan".
    if (name.endsWith(QLatin1String("-window")))
        name.chop(7);
    return name;
}

QString LauncherPath()
{
    const QString launcher = qEnvironmentVariable(kLauncherPathVariable);
    return launcher.isEmpty() ? QCoreApplication::applicationFilePath() : launcher;
}
