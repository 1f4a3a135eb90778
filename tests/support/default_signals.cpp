// with-default-signals PROGRAM ARGS...: runs PROGRAM with SIGINT, SIGQUIT, SIGTERM and SIGHUP at
// their default disposition. A non-interactive shell starts a background job with SIGINT and
// SIGQUIT ignored, and the programs keep what they were started with; a test that sends Ctrl-C
// to a background job starts it through this. POSIX only.
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: with-default-signals PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        std::signal(signal_number, SIG_DFL);
    }
    ::execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
