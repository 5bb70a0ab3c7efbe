// The program the user starts. The console mode (--scan, --wake, --help)
// and the register switch run here with Qt Core/Network only; everything
// else is the window's: a running window gets it, or it goes to the window
// program, which loads the GUI libraries.
#include "app/console_options.h"
#include "app/headless_scan.h"
#include "platform/file_associations.h"
#include "platform/program_handover.h"
#include "reports/hand_off.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// "-register" (or "/register", any case): the file associations for this
// program, and nothing else.
int RegisterAssociations(int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const bool ok = FileAssociations::Register(FileAssociations::ReportType(), self)
        && FileAssociations::Register(FileAssociations::ScanDataType(), self);
    if (!ok)
        std::fprintf(stderr, "dovevezover: the file associations could not be written\n");
    return ok ? kExitDone : kExitFailure;
}

// A start while the window runs: the running window takes the file and
// comes to the front, and this start ends before any GUI library loads.
bool HandedToRunningWindow(int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return HandOverIfRunning(QCoreApplication::arguments());
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    for (int i = 1; i < args.size(); ++i)
        if (FileAssociations::IsRegisterSwitch(args[i]))
            return RegisterAssociations(argc, argv);
    if (IsHeadlessInvocation(args))
        return RunHeadless(argc, argv);
    if (HandedToRunningWindow(argc, argv))
        return kExitDone;

    const char *failure = HandOverToWindowProgram(argv);
    std::fprintf(stderr, "dovevezover: %s\n", failure);
    return 1;
}
