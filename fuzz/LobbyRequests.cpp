// What a stranger can send the lobby service: a run of requests from four links, fed to the
// lobby's own request handling as the server hands them over. Links 0 and 1 have signed in as two
// consoles; links 2 and 3 have not. Whatever comes, every request gets one reply that repeats its
// kind and number and gives one of the protocol's results, a link that has not signed in is
// refused all but authentication and sign-in, no answer lists more than the lobby's bound, the
// sessions held stay within what the links may hold, and every line of the event log is one
// line of JSON.
//
// An input is a run of requests: u8 control (bits 0-1 the link; bit 2: a ticket's lifetime passes
// first; bit 3: the link ends after it), u16 size, then the request's frame of that size.

#include "FuzzEngine.h"

#include "Lobby/LobbyCore.h"
#include "Platform/Online/zrLobbyProtocol.h"
#include "Support/JSONReader.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace zrLobbyProtocol;

constexpr u32 kLinks = 4;
constexpr u32 kSignedInLinks = 2;

/// A directory of two publisher files, for the process's life.
struct PublisherFiles {
    PublisherFiles()
    {
        std::filesystem::create_directories(path);
        std::ofstream(path / "motd") << "Crates fall; balls roll.\n";
        std::ofstream(path / "news") << "";
    }
    ~PublisherFiles()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tarrow-fuzz-lobby-" + std::to_string(getpid()));
};

/// The answer to a request, checked against what every answer must be.
std::vector<u8> Ask(LobbyCore& core, LobbyCore::LinkId link, std::span<const u8> frame, u64 uiNowMs)
{
    const bool bSignedIn = core.IsSignedIn(link);
    const std::vector<u8> reply = core.Answer(link, frame, uiNowMs);
    if (frame.size() < 8) {
        if (!reply.empty())
            Fuzz::Fault("a frame too short for a request is answered");
        return reply;
    }
    if (reply.size() < 12 || !std::equal(frame.begin(), frame.begin() + 8, reply.begin()))
        Fuzz::Fault("a reply does not repeat its request's kind and number");
    zrByteBuffer in(reply);
    const u32 uiKind = in.readUInt32();
    (void)in.readUInt32();
    const s32 iResult = in.readInt32();
    if (iResult > kResultOk || iResult < kResultWrongSecret)
        Fuzz::Fault("a reply's result is none of the protocol's");
    if (!bSignedIn && uiKind != kAuthenticate && uiKind != kLogin && iResult != kResultRefused)
        Fuzz::Fault("a link that has not signed in is answered");
    if (iResult == kResultOk && (uiKind == kFindSessions || uiKind == kListPublisherFiles) &&
        in.readUInt32() > LobbyCore::kMaxResults)
        Fuzz::Fault("an answer lists more than the lobby's bound");
    return reply;
}

void SignIn(LobbyCore& core, LobbyCore::LinkId link, u64 uiConsoleId)
{
    const auto frame = [](u32 uiKind, const zrByteBuffer& body) {
        zrByteBuffer out;
        out.writeUInt32(uiKind);
        out.writeUInt32(1);
        std::vector<u8> bytes(out.getData().begin(), out.getData().end());
        bytes.insert(bytes.end(), body.getData().begin(), body.getData().end());
        return bytes;
    };
    zrByteBuffer auth;
    auth.writeUInt32(7);
    auth.writeUInt64(uiConsoleId);
    auth.writeString("T0");
    auth.writeBlob(std::array<u8, kSecretSize>{u8(uiConsoleId)});
    zrByteBuffer reply(Ask(core, link, frame(kAuthenticate, auth), 0));
    (void)reply.readUInt64(); // kind and number
    (void)reply.readInt32();  // result
    (void)reply.readInt32();  // the account's code
    zrByteBuffer login;
    login.writeUInt64(reply.readUInt64());
    login.writeBlob(reply.readBlob(kTicketSize));
    (void)Ask(core, link, frame(kLogin, login), 0);
    if (!core.IsSignedIn(link))
        Fuzz::Fault("a console does not sign in with the ticket it was given");
}

} // namespace

void FuzzLobbyRequests(std::span<const u8> input)
{
    static PublisherFiles sFiles;
    u64 uiDrawn = 0;
    LobbyCore core({.publisherFiles = sFiles.path,
                    .eventLine =
                        [](std::string_view line) {
                            if (line.find_first_of("\r\n") != std::string_view::npos ||
                                !JSONReader(line).IsOneValue())
                                Fuzz::Fault("an event-log line is not one line of JSON");
                        },
                    .random =
                        [&uiDrawn] {
                            // SplitMix64: the same input draws the same tickets and ids.
                            u64 z = (uiDrawn += 0x9E37'79B9'7F4A'7C15ull);
                            z = (z ^ z >> 30) * 0xBF58'476D'1CE4'E5B9ull;
                            z = (z ^ z >> 27) * 0x94D0'49BB'1331'11EBull;
                            return z ^ z >> 31;
                        }});
    for (u32 i = 0; i < kSignedInLinks; ++i)
        SignIn(core, i, 100 + i);
    u64 uiNowMs = 0;
    while (input.size() >= 3) {
        const u8 uiControl = input[0];
        const size_t uiSize = std::min<size_t>(size_t(input[1]) << 8 | input[2], input.size() - 3);
        const std::span<const u8> frame = input.subspan(3, uiSize);
        input = input.subspan(3 + uiSize);
        const LobbyCore::LinkId link = uiControl % kLinks;
        uiNowMs += uiControl & 4 ? LobbyCore::kTicketLifetimeMs : 1'000;
        (void)Ask(core, link, frame, uiNowMs);
        if (uiControl & 8)
            core.Forget(link);
        if (core.GetNumSessions() > kLinks * LobbyCore::kMaxSessionsPerConsole)
            Fuzz::Fault("the links hold more sessions than they may");
    }
}
