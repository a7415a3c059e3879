/*
 * Decodes a big-endian sound bank image into an `SKBank`, refusing the whole image at the first
 * rule it breaks. `SKDecodeBank` copies the image into the bank and runs a decoder over that copy.
 * `Decode` sorts the sections into a fixed order, then hands each to its own step. Curves must
 * exist before the attenuations and nodes that point to them, and nodes before the events that
 * play them. Containers may name nodes that come later, so their links are noted while nodes are
 * read and resolved at the end of that step.
 */
#include "Platform/Sound/SKBank.h"

#include "Platform/BigEndianReader.h"

#include <cmath>
#include <cstdio>

namespace {

/// Builds a bank from its sections. Each step answers false with the reason set.
class SKBankDecoder {
public:
    // Keeps references to both arguments, so the bank and the string must outlive the decoder.
    SKBankDecoder(SKBank& bank, std::string& reason) : mBank(bank), mReason(reason) {}

    bool Decode(std::span<const u8> image);

private:
    // Returns false on every call, so a step can end with `return Fail(...)`. A format may hold at
    // most one conversion, and it must suit a 32-bit unsigned value; formats without one ignore
    // `uiValue`. Text beyond 159 characters is cut off.
    bool Fail(const char* pszFormat, u32 uiValue = 0)
    {
        char text[160];
        std::snprintf(text, sizeof(text), pszFormat, uiValue);
        mReason = text;
        return false;
    }

    bool Buses(BigEndianReader in);
    bool Parameters(BigEndianReader in);
    bool Curves(BigEndianReader in);
    bool Attenuations(BigEndianReader in);
    bool Nodes(BigEndianReader in);
    bool NodeBody(BigEndianReader& in, SKNode& node);
    bool LinkNodes();
    bool Media(BigEndianReader in);
    bool Events(BigEndianReader in);

    const SKCurve* FindCurve(u32 uiID) const;
    SKNode* FindNode(u32 uiID) const;
    bool Acyclic(const SKNode& node, u32 uiDepth) const;

    SKBank& mBank;
    std::string& mReason;
    std::span<const u8> mData; ///< The data section, inside the bank's own copy.
    std::vector<std::pair<SKChoice*, u32>> mChildLinks; ///< Children to find by id.
    // Holds the addresses of the `pDefault` fields themselves, so a node must not move between
    // being read and being linked.
    std::vector<std::pair<const SKNode**, u32>> mDefaultLinks;
};

constexpr u32 kMaxNesting = 16; ///< Containers deeper than this are refused.

bool Finite(float f)
{
    return std::isfinite(f);
}

} // namespace

// Reads a 12-byte header (magic, version, section count, bank id), then sections that each start
// with a tag and a size. Payloads are only collected in the first pass; nothing inside them is
// read until the whole outline has been checked.
bool SKBankDecoder::Decode(std::span<const u8> image)
{
    BigEndianReader in(image);
    const u32 uiMagic = in.U32();
    const u16 uiVersion = in.U16();
    const u16 uiSections = in.U16();
    mBank.uiID = in.U32();
    if (!in.Ok() || uiMagic != kSKBankMagic)
        return Fail("not a bank image");
    if (uiVersion != kSKBankVersion)
        return Fail("bank version %u is not known", uiVersion);
    if (mBank.uiID == 0)
        return Fail("bank id 0");

    // The sections may come in any order, but each refers only to kinds decoded before it.
    std::span<const u8> sections[8];
    // The position in this table is also the index into `sections`, and the calls at the end of
    // `Decode` rely on it. A new kind needs an entry here, a larger array and a matching call.
    constexpr u32 kOrder[] = {kSKSection_Data,   kSKSection_Buses,        kSKSection_Parameters,
                              kSKSection_Curves, kSKSection_Attenuations, kSKSection_Media,
                              kSKSection_Nodes,  kSKSection_Events};
    for (u16 i = 0; i < uiSections; ++i) {
        const u32 uiTag = in.U32();
        const u32 uiSize = in.U32();
        const auto payload = in.Bytes(uiSize);
        if (!in.Ok())
            return Fail("section %u runs past the end of the bank", i);
        // Turns the tag into its slot. A media section, for example, lands in `sections[5]`
        // wherever it stands in the image.
        size_t k = 0;
        while (k < std::size(kOrder) && kOrder[k] != uiTag)
            ++k;
        if (k == std::size(kOrder))
            return Fail("unknown section tag 0x%08X", uiTag);
        // A slot counts as taken once its pointer is set, even when its size is 0. This is what
        // catches a second copy of an empty section.
        if (!sections[k].empty() || sections[k].data() != nullptr)
            return Fail("section 0x%08X twice", uiTag);
        // An empty payload is replaced by an empty span that points into the image, so its slot is
        // marked as taken without depending on the pointer that `Bytes` gives for size 0.
        sections[k] = payload.empty() ? image.subspan(in.Position(), 0) : payload;
    }
    if (in.Remaining() != 0)
        return Fail("%u bytes after the last section", static_cast<u32>(in.Remaining()));

    // Must be set before `Media` runs, which cuts its spans from it. The chain below stops at the
    // first step that fails, so later steps never see a half-built bank. A section that is absent
    // leaves an empty span, which the steps accept as "none of this kind".
    mData = sections[0];
    return Buses(BigEndianReader(sections[1])) && Parameters(BigEndianReader(sections[2])) &&
           Curves(BigEndianReader(sections[3])) && Attenuations(BigEndianReader(sections[4])) &&
           Media(BigEndianReader(sections[5])) && Nodes(BigEndianReader(sections[6])) &&
           Events(BigEndianReader(sections[7]));
}

bool SKBankDecoder::Buses(BigEndianReader in)
{
    if (in.Remaining() == 0)
        return true;
    const u32 uiCount = in.U32();
    // A bus record is six 32-bit values, 24 bytes. Dividing the bytes left, rather than
    // multiplying the count, keeps a huge count from overflowing the test.
    if (uiCount > in.Remaining() / 24)
        return Fail("bus count %u exceeds its section", uiCount);
    for (u32 i = 0; i < uiCount; ++i) {
        SKBus bus;
        bus.uiID = in.U32();
        bus.uiParentID = in.U32();
        bus.fVolumeDB = in.F32();
        const u32 uiEffect = in.U32();
        bus.fDecaySeconds = in.F32();
        bus.fDamping = in.F32();
        if (bus.uiID == 0 || bus.uiID == bus.uiParentID)
            return Fail("bus %u has a bad id or is its own parent", i);
        if (uiEffect != kSKEffect_None && uiEffect != kSKEffect_RoomVerb &&
            uiEffect != kSKEffect_Reverb)
            return Fail("bus effect %u is not known", uiEffect);
        bus.eEffect = static_cast<SKEffect_e>(uiEffect);
        // The ranges are written as negated comparisons so that NaN fails too: every comparison
        // with NaN is false, and the `!` turns that into a refusal.
        if (!Finite(bus.fVolumeDB) || !(bus.fDecaySeconds >= 0.0f && bus.fDecaySeconds <= 60.0f) ||
            !(bus.fDamping >= 0.0f && bus.fDamping <= 1.0f))
            return Fail("bus %u has a value out of range", i);
        mBank.buses.push_back(bus);
    }
    // Catches a count that is too small for its section. With 52 bytes, a count of 2 fits exactly
    // (4 + 2 × 24), while a count of 1 leaves 24 bytes over and is refused.
    return in.Ok() && in.Remaining() == 0 ? true : Fail("the bus section has a bad size");
}

bool SKBankDecoder::Parameters(BigEndianReader in)
{
    if (in.Remaining() == 0)
        return true;
    const u32 uiCount = in.U32();
    // The remainder is tested as well because the division rounds down: 17 bytes and a count of 2
    // would pass the first test, though one byte is left over.
    if (in.Ok() && (uiCount != in.Remaining() / 8 || in.Remaining() % 8 != 0))
        return Fail("parameter count %u does not fill its section", uiCount);
    for (u32 i = 0; i < uiCount; ++i) {
        const AkRtpcID uiID = in.U32();
        const float fDefault = in.F32();
        if (!Finite(fDefault))
            return Fail("parameter %u has a bad default", i);
        mBank.parameterDefaults.emplace_back(uiID, fDefault);
    }
    return in.Ok();
}

bool SKBankDecoder::Curves(BigEndianReader in)
{
    if (in.Remaining() == 0)
        return true;
    const u32 uiCount = in.U32();
    // Only an upper limit, since a curve has 8 fixed bytes followed by a varying number of points.
    // The exact fit is tested after the loop.
    if (uiCount > in.Remaining() / 8)
        return Fail("curve count %u exceeds its section", uiCount);
    for (u32 i = 0; i < uiCount; ++i) {
        auto curve = std::make_unique<SKCurve>();
        curve->uiID = in.U32();
        const u16 uiPoints = in.U16();
        in.Skip(2);
        // A point takes 12 bytes, so 36 bytes left allow at most 3. At least one point is
        // required, so a decoded curve is never empty.
        if (uiPoints == 0 || uiPoints > in.Remaining() / 12)
            return Fail("curve %u has a bad point count", i);
        if (curve->uiID == 0 || FindCurve(curve->uiID) != nullptr)
            return Fail("curve id 0x%08X is 0 or used twice", curve->uiID);
        for (u16 j = 0; j < uiPoints; ++j) {
            SKCurvePoint point;
            point.fX = in.F32();
            point.fY = in.F32();
            const u32 uiShape = in.U32();
            if (uiShape >= AkCurveInterpolation_Count)
                return Fail("curve shape %u is not known", uiShape);
            point.eShape = static_cast<AkCurveInterpolation>(uiShape);
            // X must rise strictly, so 0, 10, 10 is refused and no two points of a curve share an
            // X. The `j > 0` test comes first because `back()` has no meaning on an empty list.
            if (!Finite(point.fX) || !Finite(point.fY) ||
                (j > 0 && !(point.fX > curve->points.back().fX)))
                return Fail("curve 0x%08X has points out of order", curve->uiID);
            curve->points.push_back(point);
        }
        // Each curve has its own allocation, so pointers from `FindCurve` stay valid while this
        // list grows.
        mBank.curves.push_back(std::move(curve));
    }
    return in.Ok() && in.Remaining() == 0 ? true : Fail("the curve section has a bad size");
}

bool SKBankDecoder::Attenuations(BigEndianReader in)
{
    if (in.Remaining() == 0)
        return true;
    const u32 uiCount = in.U32();
    if (in.Ok() && (uiCount != in.Remaining() / 16 || in.Remaining() % 16 != 0))
        return Fail("attenuation count %u does not fill its section", uiCount);
    for (u32 i = 0; i < uiCount; ++i) {
        auto attenuation = std::make_unique<SKAttenuation>();
        attenuation->uiID = in.U32();
        const u32 uiVolume = in.U32();
        const u32 uiLowPass = in.U32();
        attenuation->fMaxDistance = in.F32();
        attenuation->pVolume = FindCurve(uiVolume);
        // Low-pass id 0 means no such curve, whereas the volume curve is required. An id of 0
        // there fails by itself, because `Curves` lets no curve have id 0.
        attenuation->pLowPass = uiLowPass == 0 ? nullptr : FindCurve(uiLowPass);
        if (attenuation->uiID == 0 || attenuation->pVolume == nullptr ||
            (uiLowPass != 0 && attenuation->pLowPass == nullptr))
            return Fail("attenuation %u names a curve that the bank lacks", i);
        if (!(attenuation->fMaxDistance >= 0.0f) || !Finite(attenuation->fMaxDistance))
            return Fail("attenuation %u has a bad maximum distance", i);
        mBank.attenuations.push_back(std::move(attenuation));
    }
    return in.Ok();
}

bool SKBankDecoder::Media(BigEndianReader in)
{
    if (in.Remaining() == 0)
        return true;
    const u32 uiCount = in.U32();
    if (in.Ok() && (uiCount != in.Remaining() / 16 || in.Remaining() % 16 != 0))
        return Fail("media count %u does not fill its section", uiCount);
    for (u32 i = 0; i < uiCount; ++i) {
        SKBankMedia media;
        media.uiID = in.U32();
        const u32 uiFlags = in.U32();
        const u32 uiOffset = in.U32();
        const u32 uiSize = in.U32();
        // Refuses unknown flag bits, and an entry that claims to be both streamed and in the bank.
        if (media.uiID == 0 || (uiFlags & ~(kSKMedia_Streamed | kSKMedia_InBank)) != 0 ||
            uiFlags == (kSKMedia_Streamed | kSKMedia_InBank))
            return Fail("media entry %u has a bad id or flags", i);
        media.eFlags = static_cast<SKMediaFlags_e>(uiFlags);
        if (uiFlags & kSKMedia_InBank) {
            // The offset is tested first so that the subtraction can't wrap. With 100 data bytes
            // and offset 90, a size of 20 is refused because only 10 remain; adding offset and
            // size instead could overflow 32 bits.
            if (uiOffset > mData.size() || uiSize > mData.size() - uiOffset || uiSize == 0)
                return Fail("media 0x%08X lies outside the data section", media.uiID);
            // A view, not a copy: the bytes belong to the bank's image, which must not be changed
            // or reallocated while media entries are in use.
            media.bytes = mData.subspan(uiOffset, uiSize);
        }
        mBank.media.push_back(media);
    }
    return in.Ok();
}

bool SKBankDecoder::Nodes(BigEndianReader in)
{
    if (in.Remaining() == 0)
        return true;
    const u32 uiCount = in.U32();
    // Limits how many nodes a bad count can allocate. `NodeBody` then notices when the bytes run
    // out, and the test after the loop notices when some are left.
    if (uiCount > in.Remaining() / 32)
        return Fail("node count %u exceeds its section", uiCount);
    // Nodes are allocated one by one and filled in place, so the addresses that `NodeBody` records
    // for linking stay valid.
    for (u32 i = 0; i < uiCount; ++i)
        mBank.nodes.push_back(std::make_unique<SKNode>());
    for (u32 i = 0; i < uiCount; ++i) {
        if (!NodeBody(in, *mBank.nodes[i]))
            return false;
    }
    if (!in.Ok() || in.Remaining() != 0)
        return Fail("the node section has a bad size");
    return LinkNodes();
}

// Reads one node: a fixed part of 36 bytes, then its parameter curves, its state volumes and a
// tail that depends on the type. The reader is taken by reference, unlike in the section steps, so
// that the next node starts where this one ended.
bool SKBankDecoder::NodeBody(BigEndianReader& in, SKNode& node)
{
    node.uiID = in.U32();
    const u8 uiType = in.U8();
    const u8 uiFlags = in.U8();
    in.Skip(2);
    node.uiBusID = in.U32();
    node.fVolumeDB = in.F32();
    node.fPitchCents = in.F32();
    node.fLowPass = in.F32();
    const u32 uiAttenuation = in.U32();
    node.uiLoopCount = in.U32();
    const u16 uiParameters = in.U16();
    const u16 uiStates = in.U16();
    if (!in.Ok())
        return Fail("the node section is cut short");
    if (node.uiID == 0)
        return Fail("a node has id 0");
    // The type is checked before the casts below, so the `switch` further down only meets known
    // values.
    if (uiType >= kSKNode_Count || (uiFlags & ~kSKNodeFlag_Positional) != 0)
        return Fail("node 0x%08X has an unknown type or flags", node.uiID);
    node.eType = static_cast<SKNodeType_e>(uiType);
    node.eFlags = static_cast<SKNodeFlags_e>(uiFlags);
    if (!Finite(node.fVolumeDB) || !(std::fabs(node.fPitchCents) <= 4800.0f) ||
        !(node.fLowPass >= 0.0f && node.fLowPass <= 100.0f))
        return Fail("node 0x%08X has a value out of range", node.uiID);
    if (uiAttenuation != 0) {
        for (const auto& attenuation : mBank.attenuations) {
            if (attenuation->uiID == uiAttenuation)
                node.pAttenuation = attenuation.get();
        }
        if (node.pAttenuation == nullptr)
            return Fail("node 0x%08X names an attenuation that the bank lacks", node.uiID);
    }
    for (u16 i = 0; i < uiParameters; ++i) {
        SKParameterCurve parameter;
        parameter.uiParameterID = in.U32();
        const u32 uiProperty = in.U32();
        parameter.pCurve = FindCurve(in.U32());
        // Also refuses curve id 0, which `FindCurve` can't find. Unlike an attenuation's low-pass
        // curve, a parameter's curve is not optional.
        if (!in.Ok() || uiProperty >= kSKProperty_Count || parameter.pCurve == nullptr)
            return Fail("node 0x%08X has a bad parameter curve", node.uiID);
        parameter.eProperty = static_cast<SKProperty_e>(uiProperty);
        node.parameters.push_back(parameter);
    }
    for (u16 i = 0; i < uiStates; ++i) {
        SKStateVolume state;
        state.uiGroupID = in.U32();
        state.uiStateID = in.U32();
        state.fVolumeDB = in.F32();
        if (!in.Ok() || !Finite(state.fVolumeDB))
            return Fail("node 0x%08X has a bad state volume", node.uiID);
        node.states.push_back(state);
    }

    switch (node.eType) {
    case kSKNode_Sound:
        node.uiMediaID = in.U32();
        // The media id is only required to be nonzero here; it is kept as an id and not turned
        // into a pointer.
        if (node.uiMediaID == 0)
            return Fail("sound 0x%08X has no media", node.uiID);
        break;
    case kSKNode_Silence:
        node.fSilenceSeconds = in.F32();
        if (!(node.fSilenceSeconds >= 0.0f && node.fSilenceSeconds <= 3600.0f))
            return Fail("silence 0x%08X has a bad length", node.uiID);
        break;
    case kSKNode_AudioInput: break;
    case kSKNode_Random:
    // Both containers end in the same child list. A switch has 10 more bytes in front of it:
    // group, two flag bytes and the default node's id.
    case kSKNode_Switch: {
        u32 uiDefault = 0;
        if (node.eType == kSKNode_Switch) {
            node.uiGroupID = in.U32();
            node.bStateGroup = in.U8() != 0;
            node.bContinuous = in.U8() != 0;
            uiDefault = in.U32();
        }
        const u16 uiChildren = in.U16();
        in.Skip(2);
        if (!in.Ok() || uiChildren > in.Remaining() / 8)
            return Fail("container 0x%08X has a bad child count", node.uiID);
        // Sized once, before any child's address is taken. Growing the list later would leave the
        // pointers in `mChildLinks` dangling.
        node.children.resize(uiChildren);
        for (SKChoice& child : node.children) {
            child.uiValue = in.U32();
            // The child may be a node that has not been read yet, so only its id is noted here.
            mChildLinks.emplace_back(&child, in.U32());
        }
        // Default id 0 means that the switch has none, and `pDefault` stays null.
        if (uiDefault != 0)
            mDefaultLinks.emplace_back(&node.pDefault, uiDefault);
        if (node.eType == kSKNode_Random && node.children.empty())
            return Fail("random container 0x%08X has no child", node.uiID);
        break;
    }
    }
    return in.Ok() ? true : Fail("node 0x%08X is cut short", node.uiID);
}

// Runs once every node has its id. All links are resolved before the second loop, because
// `Acyclic` follows `pNode` without a null test.
bool SKBankDecoder::LinkNodes()
{
    for (auto& [pChoice, uiID] : mChildLinks) {
        pChoice->pNode = FindNode(uiID);
        if (pChoice->pNode == nullptr)
            return Fail("a container names node 0x%08X that the bank lacks", uiID);
    }
    for (auto& [ppNode, uiID] : mDefaultLinks) {
        *ppNode = FindNode(uiID);
        if (*ppNode == nullptr)
            return Fail("a switch names default node 0x%08X that the bank lacks", uiID);
    }
    for (const auto& node : mBank.nodes) {
        // `FindNode` gives the first node with an id, so the second of two nodes that share one
        // gets the other's address back and is refused.
        if (FindNode(node->uiID) != node.get())
            return Fail("node id 0x%08X is used twice", node->uiID);
        if (!Acyclic(*node, 0))
            return Fail("node 0x%08X contains itself or nests too deep", node->uiID);
    }
    return true;
}

// Finds cycles by depth alone, without marking visited nodes: a path that loops must pass the
// limit sooner or later. The start counts as depth 0, so a chain of 17 nodes passes and one of 18
// is refused. A switch's default counts as a child.
bool SKBankDecoder::Acyclic(const SKNode& node, u32 uiDepth) const
{
    if (uiDepth > kMaxNesting)
        return false;
    for (const SKChoice& child : node.children) {
        if (!Acyclic(*child.pNode, uiDepth + 1))
            return false;
    }
    return node.pDefault == nullptr || Acyclic(*node.pDefault, uiDepth + 1);
}

bool SKBankDecoder::Events(BigEndianReader in)
{
    if (in.Remaining() == 0)
        return true;
    const u32 uiCount = in.U32();
    if (uiCount > in.Remaining() / 8)
        return Fail("event count %u exceeds its section", uiCount);
    for (u32 i = 0; i < uiCount; ++i) {
        SKEvent event;
        event.uiID = in.U32();
        const u16 uiActions = in.U16();
        in.Skip(2);
        // An action takes 16 bytes, so the count is held to what the section can still supply. An
        // event without actions is accepted.
        if (!in.Ok() || event.uiID == 0 || uiActions > in.Remaining() / 16)
            return Fail("event %u has a bad id or action count", i);
        for (u16 j = 0; j < uiActions; ++j) {
            SKAction action;
            const u8 uiType = in.U8();
            const u8 uiCurve = in.U8();
            in.Skip(2);
            action.uiTarget = in.U32();
            action.uiValue = in.U32();
            action.iFadeMs = in.S32();
            // The raw bytes are checked against the enum counts before they are cast. The fade is
            // read as signed, so a value with its top bit set shows up as negative and is refused.
            if (uiType >= kSKAction_Count || uiCurve >= AkCurveInterpolation_Count ||
                action.iFadeMs < 0)
                return Fail("event 0x%08X has a bad action", event.uiID);
            action.eType = static_cast<SKActionType_e>(uiType);
            action.eCurve = static_cast<AkCurveInterpolation>(uiCurve);
            // Only play actions have their target resolved to a node, which is why `Nodes` must
            // run first. For other types the target stays a plain id and is not checked here.
            if (action.eType == kSKAction_Play) {
                action.pNode = FindNode(action.uiTarget);
                if (action.pNode == nullptr)
                    return Fail("event 0x%08X plays a node that the bank lacks", event.uiID);
            }
            event.actions.push_back(action);
        }
        mBank.events.push_back(std::move(event));
    }
    return in.Ok() && in.Remaining() == 0 ? true : Fail("the event section has a bad size");
}

// A linear search that gives null when nothing matches. `Curves` also uses it on the unfinished
// list to detect repeated ids.
const SKCurve* SKBankDecoder::FindCurve(u32 uiID) const
{
    for (const auto& curve : mBank.curves) {
        if (curve->uiID == uiID)
            return curve.get();
    }
    return nullptr;
}

// Dependable only after all nodes have been read, since until then some do not have their final
// ids.
SKNode* SKBankDecoder::FindNode(u32 uiID) const
{
    for (const auto& node : mBank.nodes) {
        if (node->uiID == uiID)
            return node.get();
    }
    return nullptr;
}

// Gives the finished bank to the caller, or null with the bank discarded when decoding fails.
std::unique_ptr<SKBank> SKDecodeBank(std::span<const u8> image, std::string& reason)
{
    auto bank = std::make_unique<SKBank>();
    bank->image.assign(image.begin(), image.end());
    // Decodes the bank's copy rather than the caller's bytes, so the media spans remain valid
    // after the caller frees its image.
    if (!SKBankDecoder(*bank, reason).Decode(bank->image))
        return nullptr;
    return bank;
}
