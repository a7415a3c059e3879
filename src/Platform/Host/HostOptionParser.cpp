/*
 * Turns the command line into a filled options record or an exit status, and separately checks
 * that the places named in such a record can be used. Parsing starts from defaults, binds options
 * to the record's fields by reference, and lets validators refuse bad text before it is stored;
 * arguments that match no option are then refused or handed to the engine. Problems are printed
 * here and only the status is returned, so the caller has to act on it. The check of places needs
 * a finished record and touches the disk: it may create the storage folder.
 */
#include "Platform/Host/HostOptionParser.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <unistd.h>

namespace {

// A list and not a map, so that a refusal names the choices in the order in which they are
// written.
template <class Enum>
using Choices = std::vector<std::pair<std::string, Enum>>;

/// The build puts the sample disc beside the folder of the executable.
std::string GetSampleDiscDir()
{
    // For /work/bin/tarrow this gives /work/disc. If the link cannot be read, nothing is thrown:
    // the path is empty, and the result is "disc", relative to the working directory.
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return executable.parent_path().parent_path() / "disc";
}

std::string GetDefaultStorageDir()
{
    // A variable that is set but empty counts as unset.
    if (const char* pszData = std::getenv("XDG_DATA_HOME"); pszData && *pszData)
        return std::filesystem::path(pszData) / "tarrow";
    // Without HOME the storage falls under the working directory.
    const char* pszHome = std::getenv("HOME");
    return std::filesystem::path(pszHome ? pszHome : ".") / ".local/share/tarrow";
}

// Adds an option whose value is one of a few names, compared without regard to case, so "PAL"
// chooses "pal". The field is held by reference and has to outlive the parse; it keeps its earlier
// value when the option is absent. The lambdas copy the choices, because callers pass a temporary
// list.
template <class Enum>
void AddChoice(CLI::App& app, const char* pszName, const char* pszValueName, Enum& eValue,
               const Choices<Enum>& choices, const char* pszHelp)
{
    // Runs after the validator has accepted the text, so one of the names matches.
    const auto choose = [&eValue, choices](const std::string& chosen) {
        for (const auto& [name, eChoice] : choices) {
            if (strcasecmp(name.c_str(), chosen.c_str()) == 0)
                eValue = eChoice;
        }
    };
    // A validator accepts by returning an empty string; any other text is the error that is shown.
    const CLI::Validator oneOfThem(
        [choices](const std::string& chosen) {
            std::string names;
            for (size_t i = 0; i < choices.size(); ++i) {
                if (strcasecmp(choices[i].first.c_str(), chosen.c_str()) == 0)
                    return std::string();
                // Joins the names as a sentence would: a wrong --tv-format "x" yields "x is not
                // ntsc, pal, mpal or eurgb60".
                names += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i].first;
            }
            return chosen + " is not " + names;
        },
        "");
    app.add_option_function<std::string>(pszName, choose, pszHelp)
        ->check(oneOfThem)
        ->type_name(pszValueName);
}

void AddConsoleSettings(CLI::App& app, HostOptions& options)
{
    AddChoice(app, "--language", "L", options.eLanguage,
              {{"en", kSCLanguage_English},
               {"ja", kSCLanguage_Japanese},
               {"de", kSCLanguage_German},
               {"fr", kSCLanguage_French},
               {"es", kSCLanguage_Spanish},
               {"it", kSCLanguage_Italian},
               {"nl", kSCLanguage_Dutch},
               {"zh-hans", kSCLanguage_SimplifiedChinese},
               {"zh-hant", kSCLanguage_TraditionalChinese},
               {"ko", kSCLanguage_Korean}},
              "The console's language (default: en)");
    app.add_flag("--widescreen", options.bWidescreen, "The television is 16:9");
    AddChoice(app, "--tv-format", "F", options.eTVFormat,
              {{"ntsc", kHostTVFormat_NTSC},
               {"pal", kHostTVFormat_PAL},
               {"mpal", kHostTVFormat_MPAL},
               {"eurgb60", kHostTVFormat_EURGB60}},
              "The television's format (default: ntsc)");
}

/// Digits only, from uiLeast to uiMost: "-5" and "abc" are refused as 0 is, in the same words.
CLI::Validator WholeNumber(u64 uiLeast, u64 uiMost)
{
    return CLI::Validator(
        [uiLeast, uiMost](const std::string& text) {
            constexpr size_t kMostDigits = 19; // Fits a u64, whatever the digits.
            const bool bDigits = !text.empty() && text.size() <= kMostDigits &&
                                 text.find_first_not_of("0123456789") == text.npos;
            // stoull throws on text without digits and on overflow, so it sees only text that has
            // passed both tests.
            const u64 uiValue = bDigits ? std::stoull(text) : 0;
            // Where uiLeast is 0, as for the disc latency, the 0 that stands in for unreadable
            // text would pass the range test; bDigits keeps it out.
            if (bDigits && uiValue >= uiLeast && uiValue <= uiMost)
                return std::string();
            return text + " is not a whole number from " + std::to_string(uiLeast) + " to " +
                   std::to_string(uiMost);
        },
        "");
}

/// "HOST:PORT", the port a whole number from 1 to 65535.
void AddLobbyOption(CLI::App& app, HostOptions& options)
{
    // Relies on the validator below having run: there is a colon, and the port fits 16 bits, so
    // neither stoul nor the cast can fail. "localhost:3078" splits at index 9 into "localhost" and
    // 3078.
    const auto take = [&options](const std::string& text) {
        const size_t uiColon = text.rfind(':');
        options.lobbyHost = text.substr(0, uiColon);
        options.uiLobbyPort = u16(std::stoul(text.substr(uiColon + 1)));
    };
    const CLI::Validator hostAndPort(
        [](const std::string& text) {
            // The last colon divides the two, so the host's part may hold colons itself.
            const size_t uiColon = text.rfind(':');
            if (uiColon == text.npos || uiColon == 0)
                return text + " is not HOST:PORT";
            const std::string port = text.substr(uiColon + 1);
            // The order matters: stoul runs only on one to five digits, where it cannot throw, and
            // "99999" is then refused by its value.
            if (port.empty() || port.size() > 5 ||
                port.find_first_not_of("0123456789") != port.npos || std::stoul(port) == 0 ||
                std::stoul(port) > 65535)
                return port + " is not a whole number from 1 to 65535";
            return std::string();
        },
        "");
    app.add_option_function<std::string>("--lobby", take, "Where the online services are")
        ->check(hostAndPort)
        ->type_name("HOST:PORT");
}

void AddNetworkOptions(CLI::App& app, HostOptions& options)
{
    AddLobbyOption(app, options);
    app.add_flag("--lan", options.bLan, "Play on the local network (listen beyond loopback)");
    app.add_option("--net-port", options.uiNetPort, "This console's port (default: 3078)")
        ->check(WholeNumber(1, UINT16_MAX))
        ->type_name("N");
    app.add_option("--lan-port", options.uiLanPort,
                   "The port that hosts on the local network answer searches on (default: 50000)")
        ->check(WholeNumber(1, UINT16_MAX))
        ->type_name("N");
}

/// Whether the build's sample disc lies where the default finds it; an installed engine has none.
bool HasSampleDisc()
{
    // With the error code, a missing folder simply reads as false and throws nothing. Looking for
    // Data inside means that a bare "disc" folder does not count.
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(GetSampleDiscDir()) / "Data", error);
}

// Binds options straight to the record's fields. An absent option leaves its field alone, so the
// defaults must be in place before the parse, and the record must outlive it.
void AddOptions(CLI::App& app, HostOptions& options)
{
    app.add_option("--disc", options.discDir,
                   HasSampleDisc() ? "The disc's root (default: the sample disc)"
                                   : "The disc's root; this engine has no sample disc to play")
        ->type_name("DIR");
    app.add_option("--disc-latency", options.uiDiscLatencyMs,
                   "How long each disc read seeks, in milliseconds (default: 0)")
        ->check(WholeNumber(0, UINT32_MAX))
        ->type_name("MS");
    app.add_option("--disc-latency-from", options.uiDiscLatencyFrame,
                   "The frame from which that latency holds (default: 0, from the start)")
        ->check(WholeNumber(0, UINT32_MAX))
        ->type_name("N");
    app.add_option("--storage", options.storageDir,
                   "Console storage (default: $XDG_DATA_HOME/tarrow)")
        ->type_name("DIR");
    AddConsoleSettings(app, options);
    app.add_flag("--headless", options.bHeadless, "Draw off screen and open no device");
    app.add_flag("--virtual-clock", options.bVirtualClock,
                 "Simulated time: as fast as possible and exactly repeatable");
    app.add_option("--frames", options.uiFrames, "Switch the console off after N frames")
        ->check(WholeNumber(1, UINT32_MAX))
        ->type_name("N");
    app.add_option("--screenshot", options.screenshotFile,
                   "Write the last picture of the game as PNG")
        ->type_name("FILE");
    app.add_option("--input", options.inputFile,
                   "Controller input from a text file, by frame number")
        ->type_name("FILE");
    app.add_option("--sound", options.soundFile, "Write the game's mix as a WAV file")
        ->type_name("FILE");
    app.add_flag("--mute", options.bMute, "Open no audio device");
    AddNetworkOptions(app, options);
}

HostExitStatus_e ReportUsage(const std::string& problem)
{
    // HostWarn leaves the program's stored status as it is; the usage status travels only in the
    // return value.
    HostWarn("%s (see --help)", problem.c_str());
    return kHostExit_Usage;
}

/// CLI11's words for an option without its value, "--frames: 1 required N missing", in ours.
std::string Reword(const CLI::ParseError& error)
{
    const std::string what = error.what();
    const size_t uiColon = what.find(':');
    // Anything that does not have exactly this shape falls through and keeps the library's own
    // words.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && uiColon != what.npos &&
        what.find(" required ", uiColon) != what.npos && what.ends_with(" missing")) {
        // In "--frames: 1 required N missing" the type starts at index 21 of 30 characters; less
        // the 8 of " missing", one is left, "N". The result is "--frames needs a value (N)".
        const size_t uiType = what.find(" required ", uiColon) + std::strlen(" required ");
        const std::string type =
            what.substr(uiType, what.size() - uiType - std::strlen(" missing"));
        return what.substr(0, uiColon) + " needs a value" + (type.empty() ? "" : " (" + type + ")");
    }
    return what;
}

/// Why a file cannot be written where the path says, or empty when it can: checked at the start,
/// so that a run does not end in vain.
std::string WhyNotWritable(const std::filesystem::path& file)
{
    std::error_code error;
    if (std::filesystem::is_directory(file, error))
        return std::strerror(EISDIR);
    // Only opening the file tells: permissions say nothing for root, nor of a file system such as
    // /proc that takes no new files. An existing file is opened without truncating it, and one
    // made here is removed again.
    const bool bExisted = std::filesystem::exists(file, error);
    // This creates a missing file, so whether it existed has to be asked before; asked afterwards,
    // the answer would be yes and the empty file would stay behind. A missing parent folder is not
    // made, and is reported as the reason.
    const int iFile = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (iFile < 0)
        return std::strerror(errno);
    close(iFile);
    if (!bExisted)
        unlink(file.c_str());
    return {};
}

/// Why the console's storage cannot be kept in the folder, or empty when it can. It is made if it
/// is missing, as the storage would make it.
std::string WhyNoStorage(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The error code decides and not the return value, which is also false when the folder was
    // already there.
    if (error)
        return error.message();
    // Creating files in a folder takes both write and search permission. An existing folder may
    // lack them although the step above succeeded.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return std::strerror(errno);
    return {};
}

} // namespace

// The first problem ends the checks. Storage comes last, so its folder is not created for a run
// that is refused over its disc or its output files.
HostExitStatus_e HostCheckPlaces(const HostOptions& options)
{
    // Tested before the general checks, so that a missing sample disc gives the hint about --disc
    // and the usage status, and not a complaint about a folder that the player never named.
    if (options.discDir == GetSampleDiscDir() && !HasSampleDisc())
        return ReportUsage("no disc to play: --disc DIR names one");
    // Said before a window opens: no disc error that the player could mend is shown for it.
    std::error_code error;
    if (!std::filesystem::exists(options.discDir, error)) {
        HostWarn("the disc's folder %s does not exist", options.discDir.c_str());
        return kHostExit_Failure;
    }
    if (!std::filesystem::is_directory(options.discDir, error)) {
        HostWarn("the disc's root %s is not a folder", options.discDir.c_str());
        return kHostExit_Failure;
    }
    const struct {
        const std::string& path;
        const char* pszWhat;
    } outputs[] = {{options.soundFile, "the sound"}, {options.screenshotFile, "the screenshot"}};
    for (const auto& [path, pszWhat] : outputs) {
        // An empty path means that this output was not asked for.
        if (path.empty())
            continue;
        if (const std::string why = WhyNotWritable(path); !why.empty()) {
            HostWarn("cannot write %s to %s: %s", pszWhat, path.c_str(), why.c_str());
            return kHostExit_Failure;
        }
    }
    if (const std::string why = WhyNoStorage(options.storageDir); !why.empty()) {
        HostWarn("cannot keep the console's storage in %s: %s", options.storageDir.c_str(),
                 why.c_str());
        return kHostExit_Failure;
    }
    return kHostExit_Orderly;
}

namespace {

} // namespace

std::variant<HostOptions, HostExitStatus_e> HostParseCommandLine(int argc, const char* const* argv)
{
    // The defaults have to be set before the options are bound and parsed, since only options that
    // are given overwrite them.
    HostOptions options = {.discDir = GetSampleDiscDir(),
                           .storageDir = GetDefaultStorageDir(),
                           .bHeadless = false,
                           .bVirtualClock = false};

    CLI::App app("Plays a game disc on a stand-in console.", "tarrow");
    app.footer("Arguments that do not begin with two dashes go to the engine's command line.");
    app.set_help_flag("--help", "Print this text"); // No "-h": one dash is the engine's.
    // Unknown arguments are collected and not refused, which lets the engine's own through; the
    // loop at the end has to catch misspelt two-dash options.
    app.allow_extras();
    // Each option copies these defaults when it is added, so this has to precede AddOptions. With
    // it, "--frames 10 --frames 20" means 20; without it, the repetition would be an error.
    app.option_defaults()->take_last();
    AddOptions(app, options);

    // CallForHelp is itself a ParseError, so its handler stands first; the other way round, --help
    // would end with the usage status.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return kHostExit_Orderly;
    } catch (const CLI::ParseError& error) {
        return ReportUsage(Reword(error));
    }

    // The engine gets the program's name first, as in any argv, so argc must be at least 1 here.
    options.engineArguments = {argv[0]};
    for (const std::string& argument : app.remaining()) {
        // "--frame 5" ends here as an unknown option, while an argument such as "-x" is passed on,
        // in the order given.
        if (argument.starts_with("--"))
            return ReportUsage("unknown option " + argument);
        options.engineArguments.push_back(argument);
    }
    return options;
}
