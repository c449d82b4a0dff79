#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cli/StandardStreams.h"

void OpenClosedStandardStreams() {
    // In order, so that open() hands out exactly the descriptor that is missing.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int nOpened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // Anything else would mean a lower one is missing too, which the loop
        // has given the null device already.
        if (nOpened != -1 && nOpened != fd) close(nOpened);
    }
}
