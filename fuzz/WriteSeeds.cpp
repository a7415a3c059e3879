// Writes a first corpus for each fuzz target into a folder of that target's name: small, sound
// inputs that reach the main paths. scripts/fuzz adds the sample disc's files to them.
//
// Usage: tarrow-fuzz-seeds DIR

#include "CutsceneSeed.h"
#include "FuzzResources.h"

#include "DiscWriter/DWAnimationKeys.h"
#include "DiscWriter/DWCompress.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWDisplayList.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWMovie.h"
#include "DiscWriter/DWSoundMedia.h"
#include "DiscWriter/DWStreams.h"
#include "DiscWriter/DWStringTable.h"
#include "FuzzEngine.h"
#include "Platform/Online/zrBitBuffer.h"
#include "Platform/Online/zrByteBuffer.h"
#include "Platform/Online/zrCommonAddr.h"
#include "Platform/Online/zrLobbyProtocol.h"

#include <cstdio>
#include <functional>
#include <random>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;

// The generator is default-seeded, so each call starts the same sequence: a given size gives the
// same bytes on every run, and a shorter result is the beginning of a longer one. The seeds built
// from it therefore don't change from one run to the next.
std::vector<u8> SomeBytes(size_t uiSize)
{
    std::minstd_rand random;
    std::vector<u8> bytes(uiSize);
    for (u8& uiByte : bytes)
        uiByte = random() % 16; // Compresses to about a half.
    return bytes;
}

void WriteCompressed(const fs::path& dir)
{
    int i = 0;
    for (const auto& [uiSize, uiSector] :
         {std::pair<size_t, u32>{2000, 64}, {5000, 256}, {70000, 0}}) {
        const std::vector<u8> data = SomeBytes(uiSize);
        // A sector size of 0 in the table above isn't passed on: it selects the call that leaves
        // the second argument out.
        const auto file = uiSector ? DWCompress(data, uiSector) : DWCompress(data);
        // The counter moves on just when there is a result, so the names stay consecutive: if the
        // second size gave none, the third would become dw-1.
        if (file)
            DWWriteFile(dir / ("dw-" + std::to_string(i++)), file->Span());
    }
}

// One package in two forms. Its bytes are built once and then compressed, so both files describe
// the same three resources: raw data with a parameter block, a string table and an environment.
void WritePackages(const fs::path& dir)
{
    DWPackage package;
    DWResource data = DWBinaryData("Data", SomeBytes(200));
    data.bPreload = true;
    data.paramBlocks = {{.uiOwnerDataCRC = 7, .uiCRC = 1, .body = DWBytes().F32(2.5f)}};
    package.Add(data);
    package.Add(DWStringTable("Texts", {{"Hello", {{u"Hello"}}}}));
    package.Add(
        DWEnvironment("Room", {DWOccluders({{"Wall", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}})}));
    const DWBytes bytes = package.Bytes();
    DWWriteFile(dir / "dw-plain", bytes.Span());
    if (const auto compressed = DWCompress(bytes.Span(), 256))
        DWWriteFile(dir / "dw-compressed", compressed->Span());
}

/// The layout of one attribute, as the display-list target reads it.
struct Attribute {
    // The order of these fields matters twice: the layouts below fill them by position, and
    // WriteDisplayList writes them out one byte each in this order. An untouched slot stays at
    // GX_NONE and zeros.
    u8 uiType = GX_NONE, uiCount = 0, uiCompType = 0, uiFraction = 0, uiStride = 0;
};

// Lays out the input as 13 attributes of 5 bytes (65 bytes), a 16-bit list size, the list, and
// then the arrays. The arrays have no size of their own, so they run to the end of the input and
// must come last.
void WriteDisplayList(const fs::path& path, const std::array<Attribute, 13>& layout,
                      const DWBytes& list, const DWBytes& arrays)
{
    DWBytes input;
    for (const Attribute& a : layout)
        input.U8(a.uiType).U8(a.uiCount).U8(a.uiCompType).U8(a.uiFraction).U8(a.uiStride);
    // The size is cut to 16 bits, so a list has to stay below 65,536 bytes for the reader to find
    // where the arrays begin.
    input.U16(u16(list.Size())).Bytes(list.Span()).Bytes(arrays.Span());
    DWWriteFile(path, input.Span());
}

void WriteDisplayLists(const fs::path& dir)
{
    constexpr u16 kQuad[] = {0, 1, 2, 3};
    constexpr u16 kTriangles[] = {0, 1, 2, 2, 3, 0};

    // Indexed float positions and colours, in one interleaved array of 16-byte vertices.
    DWBytes arrays;
    // Three floats and a 32-bit colour make 12 + 4 = 16 bytes, the stride that both attributes of
    // the layout give. Adding a field here means changing both strides.
    for (const auto& [x, y] : {std::pair{0, 0}, {20, 0}, {20, 20}, {0, 20}})
        arrays.F32(float(x)).F32(float(y)).F32(0).U32(0xFF8040FF);
    // The slot number says which attribute is meant: 0 is the matrix byte, 1 the position and 3
    // the first colour. uiAttributeCount below counts the two indexed slots and stays 2 when slot
    // 0 is switched on as well.
    std::array<Attribute, 13> layout = {};
    layout[1] = {GX_INDEX16, GX_POS_XYZ, GX_F32, 0, 16};
    layout[3] = {GX_INDEX16, GX_CLR_RGBA, GX_RGBA8, 0, 16};
    DWDisplayList indexed({.format = GX_VTXFMT0, .uiAttributeCount = 2});
    indexed.Nop().Draw(GX_QUADS, kQuad).Draw(GX_TRIANGLESTRIP, kQuad);
    WriteDisplayList(dir / "dw-indexed", layout, indexed.Finish(), arrays);

    // Eight-bit indices with a matrix byte before each vertex.
    layout[0] = {GX_DIRECT};
    // Just the index type changes. Component counts, formats and the stride of 16 carry over from
    // the first list, which is why the same arrays can be used again.
    layout[1].uiType = layout[3].uiType = GX_INDEX8;
    DWDisplayList matrices({.format = GX_VTXFMT1,
                            .indexType = GX_INDEX8,
                            .uiAttributeCount = 2,
                            .matrices = {GX_PNMTX0, GX_PNMTX1, GX_PNMTX0, GX_PNMTX1}});
    matrices.Draw(GX_TRIANGLES, kTriangles).Draw(GX_LINESTRIP, kQuad);
    WriteDisplayList(dir / "dw-matrices", layout, matrices.Finish(), arrays);

    // Direct fixed-point positions, then a combiner word and an ambient colour.
    layout = {};
    // Four fraction bits divide the stored values by 16, so the 160 below stands for 10.0 and the
    // triangle is (0, 0), (10, 0), (0, 10). With direct data nothing is fetched from an array, so
    // the stride stays 0 and no arrays are passed.
    layout[1] = {GX_DIRECT, GX_POS_XY, GX_S16, 4};
    DWDisplayList direct;
    // Begin hands back the bytes to append the vertices to. The caller must supply exactly what it
    // announced: 3 vertices of 2 components, the six values of the loop, and all of them before
    // Finish.
    DWBytes& vertices = direct.Begin(GX_TRIANGLES, 3);
    for (const s16 iValue : {0, 0, 160, 0, 0, 160})
        vertices.S16(iValue);
    DWBytes list = direct.Finish();
    // An XF load carries its word count less one, so the 16-bit 0 announces a single word: the
    // ambient colour that follows the register's address.
    list.U8(GX_LOAD_BP_REG).U32(0xC008F0FF).U8(GX_LOAD_XF_REG).U16(0).U16(GX_XF_AMBIENT0).U32(~0u);
    WriteDisplayList(dir / "dw-direct", layout, list, {});
}

// The stored size is that of the data alone, while the checksum also covers the zeros that pad it.
// A reader has to include the padding when it checks the sum, so both must be built from the same
// body.
void WriteSaves(const fs::path& dir)
{
    constexpr size_t kNameSize = 128;
    for (const size_t uiSize : {size_t{1}, size_t{20}, size_t{3000}}) {
        // The file ends on a 32-byte boundary; the header takes 140 bytes.
        DWBytes body;
        // The outer remainder keeps an already aligned file from gaining 32 needless bytes. For 1
        // byte, 141 % 32 is 13, so 19 zeros bring the file to 160; for 20 bytes, 160 % 32 is 0 and
        // 32 % 32 adds nothing; for 3000, 28 zeros bring it to 3168.
        body.Bytes(SomeBytes(uiSize)).Zeros((32 - (140 + uiSize) % 32) % 32);
        DWBytes file;
        file.Text("Seed", kNameSize).U32(1).U32(u32(uiSize));
        file.U32(u32(crc32(0, body.Span().data(), u32(body.Size())))).Bytes(body.Span());
        DWWriteFile(dir / ("dw-" + std::to_string(uiSize)), file.Span());
    }
}

// The first units decode, by the text target's Layout, as follows. 0x8140 is a box 64 wide, no
// word wrap and monospaced; 0x0050 is 80 wide with wrapping; 0x6020 is 32 wide, three lines at the
// most and vertical alignment 4. The second text names the tags A and B that the target defines.
// The literals are split where a letter such as A follows a \x escape, since the escape would
// otherwise take it as another hex digit. A zero unit can't be used, as it would end the literal
// early.
void WriteTexts(const fs::path& dir)
{
    // The first unit of each chooses the layout: the box's width, the wrapping and alignments.
    const std::u16string texts[] = {
        std::u16string(u"\x8140") +
            u"A W\xE002\x00FF\x0010\x0020\x0030"
            u"AW \xE003"
            u"A\nA\tW" +
            u"\xE00C\x0040WA",
        std::u16string(u"\x0050") + u"\\A\\ \\\\B\\\\ \xE008\xE00F\x0003\xE00A\x0502\xE007\xE012",
        std::u16string(u"\x6020") +
            u"%d %5.2f %s %hs %c %% \xE004\x0001"
            u"A\xE005\xE00D" +
            u"\u0101 AAAA AAAA AAAA",
    };
    int i = 0;
    for (const std::u16string& text : texts) {
        DWBytes bytes;
        // The text target reads these back as big-endian pairs and adds the closing zero itself,
        // so none is written.
        for (const char16_t c : text)
            bytes.U16(c);
        DWWriteFile(dir / ("dw-" + std::to_string(i++)), bytes.Span());
    }
}

// uiFrames counts per channel: a stereo clip of 200 frames holds 400 samples. The second marker
// sits at half the frames, 100 in that case.
DWSoundClip Clip(u32 uiChannels, u32 uiFrames)
{
    DWSoundClip clip{.uiSampleRate = 22050, .uiChannels = uiChannels};
    clip.samples.resize(size_t{uiChannels} * uiFrames);
    for (size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = static_cast<float>((i * 37) % 200) / 100.0f - 1.0f;
    clip.markers = {{.uiFrame = 0, .label = "Start"}, {.uiFrame = uiFrames / 2, .label = "Half"}};
    return clip;
}

void WriteMedia(const fs::path& dir)
{
    DWWriteFile(dir / "dw-pcm-mono", DWWriteSoundPCM(Clip(1, 300)));
    DWWriteFile(dir / "dw-pcm-stereo", DWWriteSoundPCM(Clip(2, 200)));
    DWWriteFile(dir / "dw-vorbis-mono", DWWriteSoundVorbis(Clip(1, 2000), 0.0f));
    DWWriteFile(dir / "dw-vorbis-stereo", DWWriteSoundVorbis(Clip(2, 1500), 0.0f));
}

void WriteMovies(const fs::path& dir)
{
    // The cast keeps the low 8 bits, so the pattern wraps: byte 40 of frame 1 is 280 + 13 = 293,
    // stored as 37. The frame number shifts the whole picture, so consecutive frames differ.
    const auto draw = [](u32 uiFrame, std::span<u8> rgba) {
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = static_cast<u8>(i * 7 + uiFrame * 13);
    };
    // The value depends on uiFirst + i and not on i alone, so the sound continues across calls
    // however the encoder divides it up. Values stay within 0 to 7999: position 24 gives 7944, and
    // position 25 wraps to 275.
    const auto fill = [](u64 uiFirst, std::span<s16> samples) {
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<s16>(((uiFirst + i) * 331) % 8000);
    };
    DWWriteFile(dir / "dw-silent",
                DWEncodeMovie({.uiWidth = 16, .uiHeight = 16, .uiFrames = 3, .draw = draw}));
    DWWriteFile(
        dir / "dw-two-tracks",
        DWEncodeMovie(
            {.uiWidth = 32,
             .uiHeight = 16,
             .uiFrames = 4,
             .uiBitRate = 100'000,
             .draw = draw,
             .tracks = {
                 {.uiSampleRate = 24000, .uiChannels = 2, .uiSamples = 3200, .fill = fill},
                 {.uiSampleRate = 16000, .uiChannels = 1, .uiSamples = 2000, .fill = fill}}}));
}

void WriteKeyframes(const fs::path& dir)
{
    const DWBoneKey moving{.uiBone = 0,
                           .scale = DWChannelKey<BUVector3>{{{1, 1, 1}}, {{1.5f, 1, 1}}, 20},
                           .translation = DWChannelKey<BUVector3>{{{0, 0, 0}}, {{1, 2, 3}}, 10},
                           .rotation = DWChannelKey<BUQuaternion>{{BUQuaternion::Identity()}},
                           .eScale = kDWKeys_I16,
                           .eTranslation = kDWKeys_I16};
    const DWBoneKey small{.uiBone = 1,
                          .translation = DWChannelKey<BUVector3>{{{0.01f, 0, 0}}, {}, -3},
                          .eTranslation = kDWKeys_I8,
                          .bLongHeader = true};
    const DWBoneKey unit{.uiBone = 2,
                         .scale = DWChannelKey<BUVector3>{{{1, 1, 1}}, {{2, 2, 2}}, 255},
                         .bUnitScaleStart = true};
    // The first frame carries every kind of key used here: sphere, camera, bones and a morph. The
    // second has a single rotation, for a bone that the first leaves out, so no bone is keyed
    // twice.
    DWKeyFrame first{.fTime = 0.0f,
                     .sphere = DWSphereKey{{{0, 0, 0}, 1}, {{1, 0, 0}, 2}, 1.0f},
                     .camera = DWCameraKey{.fov = DWCameraValue{1.0f, 1.2f, 1.0f},
                                           .bNearBlur = true,
                                           .bFarBlur = true},
                     .bones = {moving, small, unit},
                     .morphs = {{.uiMorph = 0, .fStart = -1.0f, .fEnd = 1.55f, .uiFrames = 30}}};
    DWKeyFrame second{
        .fTime = 0.5f,
        .bones = {
            {.uiBone = 3, .rotation = DWChannelKey<BUQuaternion>{{BUQuaternion::Identity()}}}}};
    DWWriteFile(dir / "dw-keys", DWKeyframes({first, second}).Span());
    // The same first frame alone, with the second argument set to false where the file above
    // leaves it at its default.
    DWWriteFile(dir / "dw-open", DWKeyframes({first}, false).Span());
}

void WriteStreams(const fs::path& dir)
{
    const auto sound = [](u32 uiCRC, size_t uiSize) {
        return DWStreamedSound{.uiCRC = uiCRC, .wave = std::vector<u8>(uiSize, 0x55)};
    };
    DWStreamedSound voice = sound(0xC1, 40);
    // The flag and the extras are set together, and this is the one sound here that has them. Of
    // its two subtitle lists the second is empty.
    voice.bHasExtras = true;
    voice.extras = {.subtitles = {{{u"Hello", 0.0f, 0.5f}, {u"there", 0.5f, 1.0f}}, {}},
                    .morphCRCs = {0x11, 0x22},
                    .morphKeys = {1, 2, 3, 4}};
    // The second number of each catalogue is a bit set: 0b01 and 0b10 share no bit, and 0xFFFFFFFF
    // has every bit. Numbers 1 and 2 each occur twice, with a different set each time. Sound 0xA1
    // has no bytes at all, which covers an empty wave.
    const DWStreams streams{.languages = {kLanguage_EnglishUS, kLanguage_German},
                            .catalogues = {{1, 0xFFFFFFFF, {sound(0xA0, 100), sound(0xA1, 0)}},
                                           {1, 0b01, {voice}},
                                           {2, 0b10, {sound(0xD0, 30)}},
                                           {2, 0xFFFFFFFF, {sound(0xA2, 20)}}}};
    DWWriteFile(dir / "dw-two-languages", DWStreamsFile(streams).Span());
    DWWriteFile(dir / "dw-one-language",
                DWStreamsFile(
                    {.languages = {kLanguage_German}, .catalogues = {{3, 0b1, {sound(0xB0, 10)}}}})
                    .Span());
}

void WriteCutscene(const fs::path& dir)
{
    DWWriteFile(dir / "dw-0",
                CutsceneSeed::SecondStageBytes(DWCutScene("Fuzzed", CutsceneSeed::Scene())).Span());
}

void WriteSession(const fs::path& dir)
{
    int i = 0;
    for (const std::vector<u8>& seed : FuzzSessionSeeds())
        DWWriteFile(dir / ("engine-" + std::to_string(i++)), seed);
}

/// The lobby's replies, as the lobby writes them: each the kind's number less one, then whether it
/// brings its own kind and number, then the result and the fields.
void WriteLobby(const fs::path& dir)
{
    using namespace zrLobbyProtocol;
    // The kind goes into one byte less one, so it must lie between 1 and 256: kind 3 is stored as
    // 2, and 0 would wrap to 255. The "-own" in the name keeps the second kServerTime reply from
    // taking the file of the first. The field writers run before this returns, so they may capture
    // locals by reference.
    const auto write = [&](u32 uiKind, const std::function<void(zrByteBuffer&)>& fields,
                           bool bOwn = false) {
        zrByteBuffer reply;
        if (bOwn)
            reply.writeUInt32(uiKind), reply.writeUInt32(1);
        reply.writeInt32(kResultOk);
        fields(reply);
        std::vector<u8> input = {u8(uiKind - 1), u8(bOwn)};
        input.insert(input.end(), reply.getData().begin(), reply.getData().end());
        DWWriteFile(dir / ("kind-" + std::to_string(uiKind) + (bOwn ? "-own" : "")), input);
    };
    const std::array<u8, zrCommonAddr::kRecordSize> address =
        zrCommonAddr(0x7F000001, 4000).toRecord();
    const std::vector<u8> record = {1, 2, 3, 4};
    write(kAuthenticate, [](zrByteBuffer& b) {
        b.writeInt32(kResultAuthNoError);
        b.writeUInt64(12);
        // The array always has the full ticket size; the bytes after the first three are zero.
        b.writeBlob(std::array<u8, kTicketSize>{9, 8, 7});
    });
    write(kLogin, [](zrByteBuffer& b) { b.writeUInt32(3); });
    write(kServerTime, [](zrByteBuffer& b) { b.writeUInt32(1'800'000'000); });
    write(kCreateSession, [](zrByteBuffer& b) { b.writeUInt64(77); });
    write(kUpdateSession, [](zrByteBuffer&) {});
    write(kDeleteSession, [](zrByteBuffer&) {});
    write(kFindSessions, [&](zrByteBuffer& b) {
        // The count comes before the records and isn't derived from them, so it has to be changed
        // along with the list of ids below. The same goes for the count and names of
        // kListPublisherFiles.
        b.writeUInt32(2);
        for (u64 uiId : {u64{5}, u64{6}}) {
            b.writeUInt64(uiId);
            b.writeBlob(address);
            b.writeBlob(record);
        }
    });
    write(kLogEvent, [](zrByteBuffer&) {});
    write(kListPublisherFiles, [](zrByteBuffer& b) {
        b.writeUInt32(2);
        for (const char* szName : {"motd", "news"}) {
            b.writeUInt64(0x1234'5678'9ABC'DEF0);
            b.writeUInt32(1'600'000'000);
            b.writeUInt32(1'700'000'000);
            b.writeUInt32(0);
            b.writeUInt64(0);
            b.writeString(szName);
            b.writeUInt32(12);
        }
    });
    write(kGetPublisherFile, [&](zrByteBuffer& b) { b.writeBlob(record); });
    write(
        kServerTime, [](zrByteBuffer& b) { b.writeUInt32(5); }, true);
}

/// Requests as consoles send them, from the two links that have signed in and from one that has
/// not: each a control byte, the frame's size and the frame.
void WriteLobbyRequests(const fs::path& dir)
{
    using namespace zrLobbyProtocol;
    // All requests go into this one run and end up in a single file, so the target meets them in
    // the order of the calls below.
    DWBytes run;
    u32 uiNumber = 0;
    const auto request = [&](u8 uiControl, u32 uiKind,
                             const std::function<void(zrByteBuffer&)>& body) {
        zrByteBuffer frame;
        frame.writeUInt32(uiKind);
        // Numbers are shared by all links and start at 1, because the counter is raised before it
        // is written. Inserting a request renumbers those after it.
        frame.writeUInt32(++uiNumber);
        body(frame);
        // The size covers the kind and the number as well as the body, and must fit in 16 bits.
        run.U8(uiControl).U16(u16(frame.getData().size())).Bytes(frame.getData());
    };
    const std::array<u8, zrCommonAddr::kRecordSize> address =
        zrCommonAddr(0x7F000001, 4000).toRecord();
    request(0, kCreateSession, [&](zrByteBuffer& b) {
        b.writeUInt32(9);
        b.writeUInt64(0);
        b.writeBlob(address);
        b.writeBlob(std::vector<u8>{1, 2, 3});
    });
    request(0, kUpdateSession, [](zrByteBuffer& b) {
        b.writeUInt64(0);
        b.writeUInt32(2);
        b.writeBlob(std::vector<u8>{4});
    });
    request(1, kFindSessions, [](zrByteBuffer& b) {
        // The same 9 that opens the kCreateSession request above, so the search and the created
        // session agree on that value.
        b.writeUInt32(9);
        b.writeUInt32(~0u);
    });
    const std::string json = R"({"version": "comscore1.0", "metadata": {"event": "crate_down"}})";
    std::vector<u8> packed(compressBound(uLong(json.size())));
    // zlib uses this variable both ways: going in it is the room in the buffer, coming out the
    // bytes written. compressBound gives the worst case, so the buffer is cut to the real length
    // afterwards; otherwise the blob would carry trailing zeros.
    uLongf uiPacked = packed.size();
    compress(packed.data(), &uiPacked, reinterpret_cast<const Bytef*>(json.data()), json.size());
    packed.resize(uiPacked);
    request(0, kLogEvent, [&](zrByteBuffer& b) {
        b.writeUInt32(1);
        b.writeBlob(packed);
    });
    request(1, kListPublisherFiles, [](zrByteBuffer& b) {
        b.writeString("");
        b.writeUInt32(0);
        b.writeUInt32(8);
    });
    request(1, kGetPublisherFile, [](zrByteBuffer& b) { b.writeString("motd"); });
    request(2, kServerTime, [](zrByteBuffer&) {});
    request(2, kAuthenticate, [](zrByteBuffer& b) {
        b.writeUInt32(7);
        b.writeUInt64(100);
        b.writeString("T0");
        b.writeBlob(std::array<u8, kSecretSize>{1});
    });
    request(8, kDeleteSession, [](zrByteBuffer& b) { b.writeUInt64(1); });
    DWWriteFile(dir / "dw-requests", run.Span());
}

/// A member's side of joining a group, in the order it speaks: hand-shake, acknowledge, commit,
/// with the host's answers that a member hears too. Bodies as the group's messages write them.
void WriteMatchmaking(const fs::path& dir)
{
    // The values go into the seeds as the type byte, from 0 for kHandshake to 7 for kAck, so the
    // order is part of the format and a new entry in the middle would renumber the rest.
    enum : u8 {
        kHandshake,
        kRefused,
        kAccepted,
        kInvite,
        kCommitRequest,
        kCommitted,
        kDeclined,
        kAck
    };
    // The body is written to its own buffer first because its size precedes it. A message whose
    // writer adds nothing still gets the four header bytes: sender, type and 16-bit size.
    const auto message = [](DWBytes& out, u8 uiSender, u8 uiType,
                            const std::function<void(zrBitBuffer&)>& write) {
        zrBitBuffer body(true);
        write(body);
        const auto bytes = body.getData();
        out.U8(uiSender).U8(uiType).U16(u16(bytes.size())).Bytes(bytes);
    };
    DWBytes join;
    message(join, 0, kHandshake, [](zrBitBuffer& b) { b.writeUInt32(1234); });
    message(join, 0, kAck, [](zrBitBuffer&) {});
    message(join, 1, kHandshake, [](zrBitBuffer& b) { b.writeUInt32(99); });
    message(join, 0, kCommitted, [](zrBitBuffer& b) { b.writeUInt16(0); });
    message(join, 1, kDeclined, [](zrBitBuffer& b) { b.writeUInt16(0); });
    DWWriteFile(dir / "dw-join", join.Span());
    // These four types are the ones that dw-join lacks, so the two files together hold all eight.
    DWBytes answers;
    message(answers, 0, kAccepted, [](zrBitBuffer& b) {
        b.writeUInt32(2);
        b.writeUChar8(0);
        b.writeUChar8(0);
    });
    message(answers, 0, kRefused, [](zrBitBuffer& b) { b.writeUInt32(4); });
    message(answers, 0, kCommitRequest, [](zrBitBuffer& b) {
        b.writeUInt32(2);
        b.writeUInt16(1);
    });
    message(answers, 0, kInvite, [](zrBitBuffer&) {});
    DWWriteFile(dir / "dw-answers", answers.Span());
}

// Writes the payload of the resource's first chunk alone, without the package that WritePackages
// puts around its resources. The file name is fixed, so each folder can take one resource.
void WriteResource(const fs::path& dir, const DWResource& resource)
{
    DWWriteFile(dir / "dw-0", DWChunk(resource.data.at(0)).Payload().Span());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    // Each folder below must bear its fuzz target's name, since that is how a corpus is matched to
    // its target; renaming a target means renaming its folder here.
    const fs::path root = argv[1];
    WriteCompressed(root / "CompressedFile");
    WritePackages(root / "Package");
    WriteDisplayLists(root / "DisplayList");
    WriteSaves(root / "SaveFile");
    WriteTexts(root / "Text");
    WriteMedia(root / "Media");
    WriteMovies(root / "Movie");
    WriteKeyframes(root / "Keyframes");
    WriteResource(root / "SoundBank", FuzzResources::SoundBank());
    WriteResource(root / "Font", FuzzResources::Font());
    WriteResource(root / "StringTable", FuzzResources::StringTable());
    WriteResource(root / "HudWindow", FuzzResources::HudWindow());
    WriteStreams(root / "Streams");
    WriteCutscene(root / "Cutscene");
    WriteSession(root / "Session");
    WriteLobby(root / "Lobby");
    WriteLobbyRequests(root / "LobbyRequests");
    WriteMatchmaking(root / "Matchmaking");
    return 0;
}
