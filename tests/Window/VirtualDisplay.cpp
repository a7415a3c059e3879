/*
 * Starts a private X server, runs command-line tools, and looks at windows through short-lived
 * Xlib connections. Both kinds of child process go through Spawn, whose 0 stands for failure and
 * is checked before any wait or signal. The server reports its display number through a pipe once
 * it is ready, and that number becomes the name which Grab and AskToClose connect to.
 */
#include "Window/VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// The server prints its display number when it is ready; it may be slow on a loaded machine.
constexpr int kStartMilliseconds = 60'000;

// An exit with status 3 gives 3, and a death by SIGKILL gives -9, so the two cannot be confused.
int StatusOf(int iWaitStatus)
{
    return WIFEXITED(iWaitStatus) ? WEXITSTATUS(iWaitStatus) : -WTERMSIG(iWaitStatus);
}

pid_t Spawn(std::vector<std::string>& arguments, const posix_spawn_file_actions_t* pFiles)
{
    // The pointers lead into the caller's strings, which must stay unchanged until the spawn
    // returns. The list has to end in a null pointer.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], pFiles, nullptr, argv.data(), environ) != 0)
        return 0;
    return child;
}

/// Reads one line from a pipe, waiting at most so long for all of it. Empty if none came.
std::string ReadLine(int iFile, int iMilliseconds)
{
    std::string line;
    pollfd wait = {.fd = iFile, .events = POLLIN, .revents = 0};
    char c = 0;
    while (poll(&wait, 1, iMilliseconds) == 1 && read(iFile, &c, 1) == 1 && c != '\n')
        line += c;
    // The last character tells whether the line was finished. If the pipe closes after "12", c is
    // still '2' and the partial number is dropped.
    return c == '\n' ? line : std::string();
}

/// Xlib ends the program on a protocol error unless told otherwise: a window that is gone is a
/// failed check here, not a crash of the tests.
int NoteError(Display*, XErrorEvent*)
{
    return 0;
}

struct CloseDisplay {
    void operator()(Display* pDisplay) const { XCloseDisplay(pDisplay); }
};
using Connection = std::unique_ptr<Display, CloseDisplay>;

Connection Connect(const std::string& name)
{
    XSetErrorHandler(NoteError);
    // Xlib takes an empty name to mean the DISPLAY variable, which could lead to another server,
    // so it is not passed on.
    return Connection(name.empty() ? nullptr : XOpenDisplay(name.c_str()));
}

u8 Channel(unsigned long uiPixel, unsigned long uiMask)
{
    // An empty mask would mean a shift by the full width and a division by zero below.
    if (uiMask == 0)
        return 0;
    // The field is moved down to bit 0 and stretched to 0..255. With the mask 0xF800, a pixel of
    // 0x8000 gives 16 of 31, which becomes 131.
    const unsigned long uiValue = (uiPixel & uiMask) >> std::countr_zero(uiMask);
    return static_cast<u8>(uiValue * 255 / (uiMask >> std::countr_zero(uiMask)));
}

} // namespace

bool IsInstalled(const std::string& name)
{
    const char* pszPath = std::getenv("PATH");
    std::istringstream folders(pszPath ? pszPath : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

ToolResult RunTool(std::vector<std::string> arguments)
{
    int pipeFiles[2] = {};
    // Close-on-exec keeps both ends out of the child, except for the copy that it gets as its
    // standard output.
    if (pipe2(pipeFiles, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, pipeFiles[1], STDOUT_FILENO);
    const pid_t child = Spawn(arguments, &files);
    posix_spawn_file_actions_destroy(&files);
    // While this process held the write end, the read loop below would never see the end of the
    // output.
    close(pipeFiles[1]);

    ToolResult result;
    char buffer[4096];
    // The output is drained before the wait: a child that fills the pipe blocks until someone
    // reads, and would never exit.
    for (ssize_t iRead; (iRead = read(pipeFiles[0], buffer, sizeof(buffer))) > 0;)
        result.out.append(buffer, static_cast<size_t>(iRead));
    close(pipeFiles[0]);
    int iWaitStatus = 0;
    // A pid of 0 would make waitpid take any child of the process group. Without a child the
    // status stays -1.
    if (child != 0 && waitpid(child, &iWaitStatus, 0) == child)
        result.iStatus = StatusOf(iWaitStatus);
    return result;
}

VirtualDisplay::VirtualDisplay()
{
    // The write end goes to the server by its number, and leaves this process once it has.
    int pipeFiles[2] = {};
    if (pipe(pipeFiles) != 0)
        return;
    // The read end is kept from the server, while the write end must stay open across the exec for
    // its number to mean anything there.
    fcntl(pipeFiles[0], F_SETFD, FD_CLOEXEC);

    std::vector<std::string> arguments = {
        "Xvfb", "-displayfd", std::to_string(pipeFiles[1]), "-screen", "0", "1280x800x24",
        // Nobody from outside, and no reset when the last of the short-lived tools lets go.
        "-nolisten", "tcp", "-noreset"};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string log = mDir.Path() / "log";
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    mServer = Spawn(arguments, &files);
    posix_spawn_file_actions_destroy(&files);
    // If the server dies before it is ready, the pipe now closes with it, and ReadLine returns
    // without waiting out its limit.
    close(pipeFiles[1]);

    const std::string number = mServer ? ReadLine(pipeFiles[0], kStartMilliseconds) : "";
    close(pipeFiles[0]);
    // A server that started but sent no number leaves the name empty, and the destructor still
    // stops it.
    if (!number.empty())
        mName = ":" + number;
}

VirtualDisplay::~VirtualDisplay()
{
    // Signalling pid 0 would hit this process's whole group.
    if (mServer == 0)
        return;
    kill(mServer, SIGTERM);
    // This reaps the server, and makes sure that it has ended before the directory with its log is
    // destroyed.
    waitpid(mServer, nullptr, 0);
}

std::string VirtualDisplay::Log() const
{
    if (mServer == 0)
        return "Xvfb could not be started";
    std::ifstream file(mDir.Path() / "log");
    return {std::istreambuf_iterator<char>(file), {}};
}

GXImage VirtualDisplay::Grab(unsigned long uiWindow) const
{
    const Connection pDisplay = Connect(mName);
    XWindowAttributes attributes = {};
    // For a window that is gone, the error handler lets the call return 0 instead of ending the
    // program.
    if (!pDisplay || !XGetWindowAttributes(pDisplay.get(), uiWindow, &attributes))
        return {};
    XImage* pImage = XGetImage(pDisplay.get(), uiWindow, 0, 0, attributes.width, attributes.height,
                               AllPlanes, ZPixmap);
    if (!pImage)
        return {};
    GXImage image = {.uiWidth = static_cast<u32>(pImage->width),
                     .uiHeight = static_cast<u32>(pImage->height),
                     .pixels = {}};
    image.pixels.reserve(size_t{image.uiWidth} * image.uiHeight);
    for (int y = 0; y < pImage->height; ++y) {
        for (int x = 0; x < pImage->width; ++x) {
            // XGetPixel hides the image's depth and byte order, and the masks say where each
            // colour lies.
            const unsigned long uiPixel = XGetPixel(pImage, x, y);
            image.pixels.push_back({Channel(uiPixel, pImage->red_mask),
                                    Channel(uiPixel, pImage->green_mask),
                                    Channel(uiPixel, pImage->blue_mask), 255});
        }
    }
    // The image is a separate allocation that closing the connection does not free.
    XDestroyImage(pImage);
    return image;
}

bool VirtualDisplay::AskToClose(unsigned long uiWindow) const
{
    const Connection pDisplay = Connect(mName);
    if (!pDisplay)
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = uiWindow;
    event.xclient.message_type = XInternAtom(pDisplay.get(), "WM_PROTOCOLS", False);
    // Format 32 means that the data are read as longs: first the protocol asked for, then a time
    // stamp.
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(pDisplay.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the program that made the window.
    const bool bSent = XSendEvent(pDisplay.get(), uiWindow, False, NoEventMask, &event) != 0;
    // The request is only queued until now. The sync sends it and waits for the server to process
    // it before the connection closes.
    XSync(pDisplay.get(), False);
    return bSent;
}
