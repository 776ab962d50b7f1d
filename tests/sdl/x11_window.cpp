#include "tests/sdl/x11_window.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <string_view>

namespace x11 {

bool ReadDisplay(int fd, std::string &display, int timeoutMs) {
    std::string number;
    char c = 0;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (c == '\n') break;
        if (c < '0' || c > '9' || number.size() > 5) return false;
        number += c;
    }
    if (number.empty()) return false;
    display = ":" + number;
    return true;
}

bool StartServer(pid_t &server, std::string &display) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t parent = getpid();
    server = fork();
    if (server == 0) {
        // Ends with whoever started it, however that ends: a test killed by its timeout too.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        close(fds[0]);
        dup2(fds[1], 3); // -displayfd writes the number it took here
        if (fds[1] != 3) close(fds[1]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               nullptr);
        _exit(127);
    }
    close(fds[1]);
    bool started = server > 0 && ReadDisplay(fds[0], display, 10'000);
    close(fds[0]);
    if (!started) StopServer(server);
    return started;
}

void StopServer(pid_t &server) {
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    server = -1;
}

struct Connection {
    Display *X;
};

Connection *Connect(const char *display) {
    Display *x = XOpenDisplay(display);
    return x != nullptr ? new Connection{x} : nullptr;
}

void Disconnect(Connection *connection) {
    if (connection == nullptr) return;
    XCloseDisplay(connection->X);
    delete connection;
}

Pixels Grab(Connection *connection, unsigned long window) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(connection->X, window, &a) == 0) return {};
    XImage *image = XGetImage(connection->X, window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    Pixels out{a.width, a.height, std::vector<std::uint32_t>(static_cast<std::size_t>(a.width * a.height))};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            out.Rgb[static_cast<std::size_t>(y * a.width + x)] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    XDestroyImage(image);
    return out;
}

unsigned long FindWindow(Connection *connection, const char *name) {
    Window root = DefaultRootWindow(connection->X), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(connection->X, root, &root, &parent, &children, &count) == 0) return 0;
    unsigned long found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char *title = nullptr;
        XWindowAttributes a{};
        if (XGetWindowAttributes(connection->X, children[i], &a) != 0 && a.map_state == IsViewable &&
            XFetchName(connection->X, children[i], &title) != 0 && title != nullptr) {
            if (std::string_view(title) == name) found = children[i];
            XFree(title);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

void SendClose(Connection *connection, unsigned long window) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(connection->X, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(connection->X, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(connection->X, window, False, NoEventMask, &close);
    XFlush(connection->X);
}

} // namespace x11
