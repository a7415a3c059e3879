/*
 * Writes one logic class as an instance chunk: a header with the hashed class name and the update
 * settings, then the update frequency and the arguments, each only if given.
 */
#include "DiscWriter/DWLogicInstance.h"

#include "BaseUtils/BUCRC.h"

DWChunk DWLogicInstance(const DWLogic& logic)
{
    DWBytes header;
    header.U32(BUCRCGenerate(logic.sClass.c_str())).U32(logic.uiUpdateFlags);
    header.U16(logic.uiJobGroup).U16(logic.uiJobGroupMask);
    DWChunk chunk(kCMChunkType_Logic_Instance,
                  {DWChunk(kCMChunkType_Logic_InstanceHeader, header)});

    // The visible set comes before the hidden one, seven floats each, so the chunk holds 14.
    if (logic.frequency) {
        DWBytes sets;
        for (const UpdateFrequencyParamsSet& set :
             {logic.frequency->visible, logic.frequency->hidden}) {
            sets.F32(set.fMinDist).F32(set.fMinDelay).F32(set.fMidDist).F32(set.fMidDelay);
            sets.F32(set.fMaxDist).F32(set.fMaxDelay).F32(set.fMinDistToPauseUpdate);
        }
        chunk.Add(DWChunk(kCMChunkType_Logic_UpdateFrequency, sets));
    }
    if (logic.args)
        chunk.Add(logic.args->Chunk());
    return chunk;
}
