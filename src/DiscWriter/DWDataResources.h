#pragma once

// Writers of the resources that carry data for the logic.

#include "BaseUtils/Math/BUVector2.h"
#include "DiscWriter/DWPackage.h"

#include <optional>

/// Named after its class.
DWResource DWLogicCode(const std::string& className);

DWResource DWParamBlockResource(const std::string& name, const std::vector<DWParamBlock>& blocks);
DWResource DWBinaryData(const std::string& name, std::span<const u8> bytes);

/// Acquiring the list acquires its members.
DWResource DWResourcesList(const std::string& name, std::vector<DWReference> members);

struct DWCurveNode {
    u32 uiSampleIndex = 0;
    std::optional<DWParamBlock> data = {};
};

/// The samples are in order of x.
DWResource DWCurve(const std::string& name, const std::vector<BUVector2>& samples,
                   const std::vector<DWCurveNode>& nodes = {});

struct DWSequenceNode {
    float fStartTime = 0.0f;
    float fEndTime = 0.0f;
    DWParamBlock data = {};
};

struct DWSequenceTrack {
    DWParamBlock data = {};
    std::vector<DWSequenceNode> nodes = {};
};

DWResource DWSequence(const std::string& name, const std::vector<DWSequenceTrack>& tracks);

struct DWTreeNode {
    std::string name;
    std::optional<DWParamBlock> data = {};
    std::vector<DWTreeNode> children = {};
};

/// The nodes are stored level by level, so the root is node 0.
DWResource DWParamTree(const std::string& name, const DWTreeNode& root);

struct DWGraphLink {
    u32 uiToNode = 0;
    std::optional<DWParamBlock> data = {};
};

struct DWGraphNode {
    std::string name;
    std::optional<DWParamBlock> data = {};
    std::optional<DWParamBlock> templateData = {};
    std::vector<DWGraphLink> links = {};
};

DWResource DWParamGraph(const std::string& name, const std::vector<DWGraphNode>& nodes);
