/*
 * Finds this executable through /proc/self/exe and replaces the process with the window program
 * located beside it or in a libexec folder, reporting why when that fails.
 */
#include "platform/program_handover.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef __linux__
#include <unistd.h>
#endif

namespace {

std::string OwnPath()
{
#ifdef __linux__
    char buf[PATH_MAX];
    // readlink adds no terminating NUL, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0)
        return std::string(buf, size_t(n));
#endif
    return {};
}

} // namespace

const char *HandOverToWindowProgram(char **argv)
{
#ifdef __linux__
    // Static so the returned pointer stays valid after the function returns.
    static std::string message;
    const std::string self = OwnPath();
    // With no slash rfind gives npos, and npos + 1 is 0, so an unreadable path leaves dir empty.
    const std::string dir = self.substr(0, self.rfind('/') + 1);
    if (dir.empty()) {
        message = "cannot find this program's own folder";
        return message.c_str();
    }
    ::setenv(kLauncherPathVariable, self.c_str(), 1);
    const std::string candidates[] = {dir + kWindowProgramName,
                                      dir + "../libexec/dovevezover/" + kWindowProgramName};
    int lastError = ENOENT;
    for (const std::string &path : candidates) {
        if (::access(path.c_str(), X_OK) != 0)
            continue;
        ::execv(path.c_str(), argv);
        lastError = errno; // only reached when the start failed
    }
    message = std::string("cannot start the window program ") + kWindowProgramName + " beside "
        + self + ": " + std::strerror(lastError);
    return message.c_str();
#else
    (void)argv;
    return "the window program cannot be started on this system";
#endif
}
