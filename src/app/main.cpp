// The program the user starts. The console mode (--scan, --wake, --help)
// runs here with Qt Core/Network only; everything else is the window's, and
// goes to the window program, which loads the GUI libraries.
#include "app/console_options.h"
#include "app/headless_scan.h"
#include "platform/program_handover.h"

#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (IsHeadlessInvocation(args))
        return RunHeadless(argc, argv);

    const char *failure = HandOverToWindowProgram(argv);
    std::fprintf(stderr, "dovevezover: %s\n", failure);
    return 1;
}
