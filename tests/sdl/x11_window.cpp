/*
 * Runs a private X server and a window manager as child processes, and inspects windows from
 * outside as one more X client. StartServer gives the display name that StartWindowManager and
 * Connect take, and the Connection from Connect goes into each query and SendClose until
 * Disconnect frees it. Nothing is cached: each query asks the server again, copies the answer into
 * plain values and frees Xlib's buffers before it returns. A failed query gives an empty or zero
 * result.
 */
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

// Takes one byte per read, so nothing after the newline is consumed. The timeout covers each wait
// for a byte, not the whole answer. `display` is written only on success.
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
        // The length is tested before the append: a sixth digit is still taken, a seventh fails.
        if (c < '0' || c > '9' || number.size() > 5) return false;
        number += c;
    }
    if (number.empty()) return false;
    display = ":" + number;
    return true;
}

bool StartServer(pid_t &server, std::string &display, const std::string &screen) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t parent = getpid();
    server = fork();
    if (server == 0) {
        // Ends with whoever started it, however that ends: a test killed by its timeout too.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after prctl. If it died between fork and
        // prctl, this process already has another parent, which the pid taken before the fork
        // shows.
        if (getppid() != parent) _exit(127);
        close(fds[0]);
        dup2(fds[1], 3); // -displayfd writes the number it took here
        // If the pipe's write end already is 3, dup2 changed nothing, and closing it would take
        // away the descriptor the server answers on.
        if (fds[1] != 3) close(fds[1]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               nullptr);
        // Reached only when exec fails. Exiting closes the child's write end, so ReadDisplay sees
        // the end of the pipe at once instead of waiting out its timeout.
        _exit(127);
    }
    // The parent's copy of the write end has to go before the read: while it is open, a dead child
    // would not show as the end of the pipe.
    close(fds[1]);
    bool started = server > 0 && ReadDisplay(fds[0], display, 10'000);
    close(fds[0]);
    if (!started) StopServer(server);
    return started;
}

// The guard matters because kill takes 0 as the caller's process group and -1 as every process it
// may signal. Setting -1 afterwards makes a second call do nothing, and waitpid leaves no zombie.
void StopServer(pid_t &server) {
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    server = -1;
}

struct Connection {
    Display *X;
};

namespace {

// One property of CARDINALs (32-bit values, as Xlib hands them in longs).
std::vector<long> Cardinals(Display *x, Window window, const char *name) {
    // True means look up only: a name no client has interned gives None, and then no window can
    // have the property.
    Atom atom = XInternAtom(x, name, True), type = 0;
    std::vector<long> values;
    if (atom == None) return values;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // Reads at most 64 values. A missing property still counts as Success but has format 0, so the
    // format test is what leaves the result empty.
    if (XGetWindowProperty(x, window, atom, 0, 64, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32)
        values.assign(reinterpret_cast<long *>(data), reinterpret_cast<long *>(data) + count);
    if (data != nullptr) XFree(data);
    return values;
}

} // namespace

pid_t StartWindowManager(const std::string &display) {
    pid_t parent = getpid();
    pid_t wm = fork();
    if (wm == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("DISPLAY", display.c_str(), 1);
        execlp("openbox", "openbox", "--sm-disable", nullptr);
        _exit(127);
    }
    if (wm < 0) return -1;
    Display *x = XOpenDisplay(display.c_str());
    bool managing = false;
    // Up to 100 looks, 50 ms apart, give the window manager about five seconds. Without a display
    // connection the loop is skipped and the child is ended below.
    for (int i = 0; i < 100 && x != nullptr && !managing; ++i) {
        managing = Cardinals(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK").size() == 1;
        if (!managing) usleep(50'000);
    }
    if (x != nullptr) XCloseDisplay(x);
    if (!managing) {
        kill(wm, SIGTERM);
        waitpid(wm, nullptr, 0);
        return -1;
    }
    return wm;
}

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
    // With this layout a pixel in memory already reads as 0x00RRGGBB, so rows can be copied as
    // whole words. Other layouts go through XGetPixel.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF;
    for (int y = 0; y < a.height; ++y) {
        std::uint32_t *row = out.Rgb.data() + static_cast<std::ptrdiff_t>(y) * a.width;
        if (direct) { // a screen grab of 4K is 8 million pixels: Xlib's call for each is too slow
            // Rows are bytes_per_line apart, which may be more than width * 4 when the server pads
            // them.
            const auto *from =
                reinterpret_cast<const std::uint32_t *>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < a.width; ++x) row[x] = from[x] & 0xFFFFFFu;
        } else {
            for (int x = 0; x < a.width; ++x)
                row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
        }
    }
    XDestroyImage(image);
    return out;
}

bool MiddleRowLit(Connection *connection, unsigned long window) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(connection->X, window, &a) == 0 || a.width <= 0 || a.height <= 0) return false;
    XImage *image = XGetImage(connection->X, window, 0, a.height / 2, static_cast<unsigned>(a.width), 1,
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool lit = false;
    for (int x = 0; x < a.width && !lit; ++x) lit = (XGetPixel(image, x, 0) & 0xFFFFFFu) != 0;
    XDestroyImage(image);
    return lit;
}

// Looks only at the root's direct children. XQueryTree lists them bottom-most first, so of two
// viewable windows with the same title the lower one is found.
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

Placement PlacementOf(Connection *connection, unsigned long window) {
    Placement p;
    XWindowAttributes a{};
    if (XGetWindowAttributes(connection->X, window, &a) == 0) return p;
    Window child = 0;
    // The window's own x and y are relative to its parent, which may be a window manager's frame.
    // Translating its corner (0, 0) to the root gives the place on the screen.
    XTranslateCoordinates(connection->X, window, DefaultRootWindow(connection->X), 0, 0, &p.X, &p.Y, &child);
    p.Width = a.width;
    p.Height = a.height;
    std::vector<long> frame = Cardinals(connection->X, window, "_NET_FRAME_EXTENTS");
    if (frame.size() == 4) {
        p.Left = static_cast<int>(frame[0]);
        p.Right = static_cast<int>(frame[1]);
        p.Top = static_cast<int>(frame[2]);
        p.Bottom = static_cast<int>(frame[3]);
    }
    return p;
}

Area WorkArea(Connection *connection) {
    Display *x = connection->X;
    std::vector<long> area = Cardinals(x, DefaultRootWindow(x), "_NET_WORKAREA");
    // The property holds four values for each desktop, so two desktops give eight; the first
    // desktop's four are used.
    if (area.size() >= 4)
        return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                static_cast<int>(area[3])};
    return {0, 0, DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x))};
}

std::string TitleOf(Connection *connection, unsigned long window) {
    // Reads up to 1024 units of 32 bits, so a title is cut at 4096 bytes. With format 8, `count`
    // is in bytes.
    Atom name = XInternAtom(connection->X, "_NET_WM_NAME", True), type = 0;
    std::string title;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (name != None &&
        XGetWindowProperty(connection->X, window, name, 0, 1024, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 8)
        title.assign(reinterpret_cast<char *>(data), count);
    if (data != nullptr) XFree(data);
    return title;
}

void SendClose(Connection *connection, unsigned long window) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(connection->X, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(connection->X, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(connection->X, window, False, NoEventMask, &close);
    // XSendEvent only queues the request and no reply is awaited here, so without the flush it
    // could stay in Xlib's buffer.
    XFlush(connection->X);
}

} // namespace x11
