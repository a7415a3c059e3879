/*
 * Turns a sound bank description into one binary image. Each kind of content goes into its own
 * section, a count followed by its records, while the bytes of in-bank media gather in a separate
 * buffer that becomes the last section. A header with the section count comes first in the image,
 * then each section behind its tag and size.
 */
#include "DiscWriter/DWSoundBank.h"

#include "DiscWriter/DWBytes.h"

namespace {

// A fixed part of 36 bytes comes first, ending with the counts of the two lists that follow it.
// What comes after those lists depends on the node type, so a sound with no curves or states takes
// 40 bytes.
void Node(DWBytes& out, const DWSoundNode& node)
{
    out.U32(node.uiID).U8(node.eType).U8(node.bPositional ? 1 : 0).U16(0);
    out.U32(node.uiBusID).F32(node.fVolumeDB).F32(node.fPitchCents).F32(node.fLowPass);
    out.U32(node.uiAttenuationID).U32(node.uiLoopCount);
    out.U16(static_cast<u16>(node.parameters.size())).U16(static_cast<u16>(node.states.size()));
    for (const DWSoundParameterCurve& parameter : node.parameters)
        out.U32(parameter.uiParameterID).U32(parameter.eProperty).U32(parameter.uiCurveID);
    for (const DWSoundStateVolume& state : node.states)
        out.U32(state.uiGroupID).U32(state.uiStateID).F32(state.fVolumeDB);
    switch (node.eType) {
    case kSKNode_Sound: out.U32(node.uiMediaID); break;
    case kSKNode_Silence: out.F32(node.fSilenceSeconds); break;
    case kSKNode_AudioInput: break;
    case kSKNode_Switch:
        out.U32(node.uiGroupID).U8(node.bStateGroup ? 1 : 0).U8(node.bContinuous ? 1 : 0);
        out.U32(node.uiDefaultChild);
        // A switch ends with the same child list as a random node; the first number of each pair
        // is then a value to match instead of a weight.
        [[fallthrough]];
    case kSKNode_Random:
        out.U16(static_cast<u16>(node.children.size())).U16(0);
        for (const auto& [uiValue, uiChild] : node.children)
            out.U32(uiValue).U32(uiChild);
        break;
    }
}

} // namespace

std::vector<u8> DWWriteSoundBank(const DWSoundBank& bank)
{
    // The reserve covers seven sections made by the lambda below and the data section at the end.
    // Raise it when adding a section, since a reallocation would leave the earlier references
    // dangling.
    std::vector<std::pair<u32, DWBytes>> sections;
    sections.reserve(8); // The sections are filled through references to them.
    const auto section = [&](u32 uiTag) -> DWBytes& {
        return sections.emplace_back(uiTag, DWBytes{}).second;
    };

    DWBytes data;
    DWBytes& media = section(kSKSection_Media);
    media.U32(static_cast<u32>(bank.media.size()));
    for (const DWSoundBankMedia& entry : bank.media) {
        // Streamed media and media without bytes get a record with offset and size 0, and add
        // nothing to the data section.
        const bool bInBank = !entry.bStreamed && !entry.bytes.empty();
        media.U32(entry.uiID)
            .U32(entry.bStreamed ? kSKMedia_Streamed
                 : bInBank       ? kSKMedia_InBank
                                 : 0u);
        // The offset counts from the start of the data section and is taken before the bytes are
        // appended. Padding is not part of the size: after a 5-byte file at offset 0, the next one
        // starts at 8.
        media.U32(bInBank ? static_cast<u32>(data.Size()) : 0);
        media.U32(bInBank ? static_cast<u32>(entry.bytes.size()) : 0);
        if (bInBank)
            data.Bytes(entry.bytes).Align(4);
    }

    DWBytes& buses = section(kSKSection_Buses);
    buses.U32(static_cast<u32>(bank.buses.size()));
    for (const DWSoundBus& bus : bank.buses) {
        buses.U32(bus.uiID).U32(bus.uiParentID).F32(bus.fVolumeDB).U32(bus.uiEffect);
        buses.F32(bus.fDecaySeconds).F32(bus.fDamping);
    }
    DWBytes& parameters = section(kSKSection_Parameters);
    parameters.U32(static_cast<u32>(bank.parameterDefaults.size()));
    for (const auto& [uiID, fDefault] : bank.parameterDefaults)
        parameters.U32(uiID).F32(fDefault);
    DWBytes& curves = section(kSKSection_Curves);
    curves.U32(static_cast<u32>(bank.curves.size()));
    for (const DWSoundCurve& curve : bank.curves) {
        curves.U32(curve.uiID).U16(static_cast<u16>(curve.points.size())).U16(0);
        for (const DWSoundCurvePoint& point : curve.points)
            curves.F32(point.fX).F32(point.fY).U32(point.eShape);
    }
    DWBytes& attenuations = section(kSKSection_Attenuations);
    attenuations.U32(static_cast<u32>(bank.attenuations.size()));
    for (const DWSoundAttenuation& attenuation : bank.attenuations) {
        attenuations.U32(attenuation.uiID).U32(attenuation.uiVolumeCurve);
        attenuations.U32(attenuation.uiLowPassCurve).F32(attenuation.fMaxDistance);
    }
    DWBytes& nodes = section(kSKSection_Nodes);
    nodes.U32(static_cast<u32>(bank.nodes.size()));
    for (const DWSoundNode& node : bank.nodes)
        Node(nodes, node);
    DWBytes& events = section(kSKSection_Events);
    events.U32(static_cast<u32>(bank.events.size()));
    for (const DWSoundEvent& event : bank.events) {
        events.U32(event.uiID).U16(static_cast<u16>(event.actions.size())).U16(0);
        for (const DWSoundAction& action : event.actions) {
            events.U8(action.eType).U8(static_cast<u8>(action.eCurve)).U16(0);
            events.U32(action.uiTarget).U32(action.uiValue).S32(action.iFadeMs);
        }
    }
    // The data can only be added once the media loop has filled it; it is moved, so the buffer
    // must not be used afterwards.
    sections.emplace_back(kSKSection_Data, std::move(data));

    DWBytes out;
    out.U32(kSKBankMagic).U16(kSKBankVersion).U16(static_cast<u16>(sections.size())).U32(bank.uiID);
    for (const auto& [uiTag, bytes] : sections)
        out.U32(uiTag).U32(static_cast<u32>(bytes.Size())).Bytes(bytes.Span());
    return {out.Span().begin(), out.Span().end()};
}
