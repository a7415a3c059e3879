#pragma once

#include "Platform/Types.h"

// What sequences, parameter trees and parameter graphs show to the logic. Their resource owns all
// of it. Data pointers are null where there is no block, and names always are: files keep only
// CRCs.

struct BaseArgs;

struct SequenceNode {
    float fStartTime;
    float fEndTime;
    BaseArgs* pData;
};

struct SequenceTrack {
    u32 uiNodeCount;
    SequenceNode* pNodes; ///< Null without nodes.
    BaseArgs* pData;
};

struct Sequence {
    u32 uiTrackCount;
    SequenceTrack* pTracks;
};

struct ParamTreeNode {
    ParamTreeNode* pParent;
    u32 uiChildCount;
    ParamTreeNode* pChildren; ///< They are consecutive.
    BaseArgs* pData;
    char* szName;
};

struct ParamGraphNode;

struct ParamGraphLink {
    BaseArgs* pData;
    ParamGraphNode* pToNode;
    ParamGraphNode* pFromNode;
    char* szName;
};

struct ParamGraphNode {
    u32 uiCRC;
    BaseArgs* pData;
    BaseArgs* pTemplateData;
    u32 uiLinkCount;
    ParamGraphLink* pLinks; ///< Those that leave it; they are consecutive.
    u32 uiCustomValue;      ///< Free for the logic; 0 after loading.
    char* szName;
};

inline constexpr u32 kParamNodeIndexInvalid = 0xFFFFFFFF;
