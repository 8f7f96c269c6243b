// Holds a file the way another program would, until its standard input
// closes: "holdfile fd|fdread|mmap|flock|posix PATH [UID]". fdread opens the
// file for reading only, the others for reading and writing. mmap closes the
// descriptor after mapping, so only the map holds the file. With UID the
// process drops to that user once the file is held. Prints "held" when ready.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: holdfile fd|fdread|mmap|flock|posix PATH [UID]\n");
        return 2;
    }
    const char* mode = argv[1];
    const bool readOnly = std::strcmp(mode, "fdread") == 0;
    const int fd = ::open(argv[2], readOnly ? O_RDONLY : O_RDWR);
    if (fd < 0) {
        std::perror("open");
        return 1;
    }
    if (std::strcmp(mode, "mmap") == 0) {
        void* map = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) {
            std::perror("mmap");
            return 1;
        }
        ::close(fd);
    } else if (std::strcmp(mode, "flock") == 0) {
        if (::flock(fd, LOCK_EX) != 0) {
            std::perror("flock");
            return 1;
        }
    } else if (std::strcmp(mode, "posix") == 0) {
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd, F_SETLK, &lock) != 0) {
            std::perror("fcntl");
            return 1;
        }
    } else if (std::strcmp(mode, "fd") != 0 && !readOnly) {
        std::fprintf(stderr, "unknown mode %s\n", mode);
        return 2;
    }
    if (argc > 3) {
        const auto uid = uid_t(std::strtoul(argv[3], nullptr, 10));
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) {
            std::perror("setuid");
            return 1;
        }
        // A change of user makes /proc/<pid> root's; give it to the new user.
        ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    }
    std::printf("held\n");
    std::fflush(stdout);
    char buffer[64];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
