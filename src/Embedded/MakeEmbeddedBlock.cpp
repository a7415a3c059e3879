// Writes what the engine needs before it can trust the disc: see docs/formats/logic.md.

#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWFontRaster.h"
#include "DiscWriter/DWHud.h"
#include "Engine/Hud/CMHUDRecords.h"
#include "Platform/Host/HostExit.h"

namespace {

constexpr size_t kTextSize = 512;
constexpr const char* kErrorWindowName = "DiscError";

/// For English, French and Spanish: no disc or the wrong one, then any other error.
constexpr std::u16string_view kTexts[][2] = {
    {u"Please insert the Vostrels Morvane Racing disc.",
     u"The disc could not be read. Refer to the Wii Operations Manual for details."},
    {u"Veuillez insérer le disque Vostrels Morvane Racing.",
     u"Impossible de lire le disque. Consultez le mode d'emploi de la Wii pour plus de détails."},
    {u"Inserta el disco de Vostrels Morvane Racing.",
     u"No se puede leer el disco. Consulta el manual de operaciones de Wii para más información."},
};

/// The window that shows the texts: the whole screen, dark, hidden until an error shows it. The
/// text wraps within a tenth of it on each side, and keeps to the middle.
DWPackage MakePackage()
{
    DWPackage package;
    const DWRasterFont font =
        DWRasteriseFont("DiscErrorFont", {.file = kDWSansFont,
                                          .uiPixelHeight = 24,
                                          .ranges = {{0x20, 0x7E}, {0xA0, 0xFF}},
                                          .fWobbleIntensity = 0.0f});
    for (const DWResource& texture : font.textures)
        package.Add(texture);
    package.Add(font.font);
    package.Add(
        DWTextStyle("DiscErrorText", {.font = "DiscErrorFont",
                                      .alignment = {kHUDHAlign_Center, kHUDVAlign_Center}}));

    // The text's window is the one the engine shows; the backdrop, a child, lies under it.
    package.Add(DWHudWindow(
        kErrorWindowName,
        {{.uiFlags = kCMHUDWndFlag_None,
          .iPriority = 0,
          .text = DWHudText{.style = "DiscErrorText", .margins = {0.1f, 0.1f, 0.1f, 0.1f}}}}));
    constexpr BUVector4 kBackdrop = {0.05f, 0.1f, 0.3f, 1.0f};
    package.Add(DWHudWindow("DiscErrorBackdrop",
                            {{.uiFlags = kCMHUDWndFlag_Visible | kCMHUDWndFlag_Background,
                              .parent = kErrorWindowName,
                              .iPriority = -1,
                              .colors = {kBackdrop, kBackdrop, kBackdrop, kBackdrop}}}));
    return package;
}

DWBytes MakeBlock()
{
    const DWBytes package = MakePackage().Bytes();

    DWBytes block;
    block.U32(package.Size() << 4 | std::size(kTexts) << 1 | 1).U32(DWNameCRC(kErrorWindowName));
    for (const auto& textsOfLanguage : kTexts) {
        for (const std::u16string_view text : textsOfLanguage) {
            for (const char16_t cUnit : text)
                block.U16(cUnit);
            block.Zeros(kTextSize - text.size() * sizeof(char16_t));
        }
    }
    return block.Bytes(package);
}

std::string ToSource(std::span<const u8> bytes)
{
    std::string source = "[[gnu::section(\"wii_embedded\")]] alignas(32)\n"
                         "extern const unsigned char sgEmbeddedPakData[] = {\n";
    for (const u8 uiByte : bytes)
        source += std::to_string(uiByte) + ",\n";
    return source + "};\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        HostWarn("usage: %s FILE", argv[0]);
        return kHostExit_Usage;
    }
    try {
        const std::string source = ToSource(MakeBlock());
        DWWriteFile(std::filesystem::absolute(argv[1]),
                    {reinterpret_cast<const u8*>(source.data()), source.size()});
    } catch (const std::exception& error) {
        HostReportFailure("%s", error.what());
    }
    return HostGetExitStatus();
}
