// A stand-in for the installed application: runs until a signal ends it; "stubborn" ignores SIGTERM
// and says "ready" once it does, so a test never sends its SIGTERM before that.
#include <csignal>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "stubborn") == 0) {
        std::signal(SIGTERM, SIG_IGN);
        if (::write(STDOUT_FILENO, "ready\n", 6) != 6)
            return 1;
    }
    for (;;)
        ::pause();
}
