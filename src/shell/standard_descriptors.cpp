#include "shell/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tarno {

bool holdStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, as those below it are held.
        const int held = open("/dev/null", O_RDONLY);
        if (held == fd) continue;
        if (held < 0) return false;
        const bool moved = dup2(held, fd) == fd;
        close(held);
        if (!moved) return false;
    }
    return true;
}

}  // namespace tarno
