// A stand-in for the installed application: runs until a signal ends it; "stubborn" ignores SIGTERM.
#include <csignal>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "stubborn") == 0)
        std::signal(SIGTERM, SIG_IGN);
    for (;;)
        ::pause();
}
