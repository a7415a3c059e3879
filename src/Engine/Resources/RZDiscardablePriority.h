/*
 * Translates package priorities into second-stage data priorities and back, and data priorities
 * into stream priorities. The functions are pure and keep no state. Their default branches also
 * catch values without a case, so a level added to a scale silently becomes medium until it gets
 * one. Going from one scale to the other and back thus keeps urgent, high and low, and turns the
 * rest into medium.
 */
#pragma once

#include "API/APIPackageTypes.h"
#include "API/APIResourceTypes.h"
#include "Engine/Streaming/STIOStream.h"

// Packages, second-stage data and streams each have a scale of urgency. They agree on urgent, high
// and low; all else is medium.

constexpr RZResDiscardablePriority_e
LoadingPriorityToResDiscardablePriority(LoadingPriorities_e ePriority)
{
    switch (ePriority) {
    case kLoadingPriority_Urgent: return kResDiscardablePriority_Urgent;
    case kLoadingPriority_High: return kResDiscardablePriority_High;
    case kLoadingPriority_Low: return kResDiscardablePriority_Low;
    default: return kResDiscardablePriority_Medium;
    }
}

constexpr LoadingPriorities_e
ResDiscardablePriorityToLoadingPriority(RZResDiscardablePriority_e ePriority)
{
    switch (ePriority) {
    case kResDiscardablePriority_Urgent: return kLoadingPriority_Urgent;
    case kResDiscardablePriority_High: return kLoadingPriority_High;
    case kResDiscardablePriority_Low: return kLoadingPriority_Low;
    default: return kLoadingPriority_Medium;
    }
}

constexpr STIOStream::Priorities_e
ResDiscardablePriorityToStreamPriority(RZResDiscardablePriority_e ePriority)
{
    switch (ePriority) {
    // Urgent data maps to the stream level named uninterruptible.
    case kResDiscardablePriority_Urgent: return STIOStream::kPriority_Uninterruptible;
    case kResDiscardablePriority_High: return STIOStream::kPriority_High;
    case kResDiscardablePriority_Low: return STIOStream::kPriority_Low;
    default: return STIOStream::kPriority_Medium;
    }
}
