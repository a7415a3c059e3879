// tarrow-lobby: the online services that consoles sign in to, find each other through and log
// their events with. Listens on loopback unless told otherwise.

#include "Lobby/LobbyServer.h"

#include <CLI/CLI.hpp>
#include <arpa/inet.h>

#include <csignal>
#include <cstdio>

namespace {

// The type a signal handler may portably write; volatile makes the loop in main read it anew each
// time.
volatile std::sig_atomic_t sbStop = 0;

void OnSignal(int)
{
    sbStop = 1;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app("The online services of Tarrow consoles");
    LobbyOptions options;
    std::string bind = "127.0.0.1";
    app.add_option("--port", options.uiPort, "UDP port (0: any free one)");
    app.add_option("--bind", bind, "IPv4 address to listen on");
    app.add_option("--events", options.eventLog, "file the analytics events are appended to");
    app.add_option("--files", options.publisherFiles, "directory of the publisher's files");
    bool bAnnounce = false;
    app.add_flag("--announce", bAnnounce, "print the port once listening");
    // Returns from main by itself on a bad option or after printing help.
    CLI11_PARSE(app, argc, argv);

    in_addr address{};
    if (inet_pton(AF_INET, bind.c_str(), &address) != 1) {
        std::fprintf(stderr, "tarrow-lobby: --bind %s is not an IPv4 address\n", bind.c_str());
        return 2;
    }
    options.uiBindAddress = ntohl(address.s_addr);

    LobbyServer server(options);
    std::string error;
    if (!server.Open(error)) {
        std::fprintf(stderr, "tarrow-lobby: %s\n", error.c_str());
        return 1;
    }
    if (bAnnounce) {
        std::printf("%u\n", server.GetPort());
        // Output to a pipe is buffered, so without the flush a waiting parent process would not
        // see the port.
        std::fflush(stdout);
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The short wait lets an idle server notice the flag soon; leaving by return runs the server's
    // destructor, which closes the event log.
    while (!sbStop)
        server.Serve(50);
    return 0;
}
