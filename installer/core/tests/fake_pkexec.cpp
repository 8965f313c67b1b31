// A stand-in for pkexec: records its arguments to $TAVO_FAKE_PKEXEC_LOG, then either answers as a dismissed
// dialog (TAVO_FAKE_PKEXEC=cancel, exit 126), refuses (=refuse, exit 127), finds no polkit authority (=noagent,
// exit 127, as in a session without one) or runs them with the rights it was installed with (setuid).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (const char *log = std::getenv("TAVO_FAKE_PKEXEC_LOG")) {
        if (FILE *f = std::fopen(log, "w")) {
            for (int i = 1; i < argc; ++i)
                std::fprintf(f, "%s%c", argv[i], 0);
            std::fclose(f);
        }
    }
    const char *mode = std::getenv("TAVO_FAKE_PKEXEC");
    if (mode && std::strcmp(mode, "cancel") == 0)
        return 126;
    if (mode && std::strcmp(mode, "refuse") == 0) {
        std::fputs("Error executing command as another user: Not authorized\n", stderr);
        return 127;
    }
    if (mode && std::strcmp(mode, "noagent") == 0) {
        std::fputs("Error getting authority: Error initializing authority: Could not connect: No such file or "
                   "directory\n",
                   stderr);
        return 127;
    }
    if (argc < 2)
        return 127;
    // Only the test's own user may borrow these rights.
    const char *allowed = std::getenv("TAVO_FAKE_PKEXEC_UID");
    if (geteuid() == 0 && (!allowed || std::atoi(allowed) != int(getuid())))
        return 127;
    if (setgid(0) != 0 || setuid(0) != 0) {
        // Without setuid rights the command runs as the caller, as an admin account would in a test.
    }
    execv(argv[1], argv + 1);
    std::perror("pkexec");
    return 127;
}
