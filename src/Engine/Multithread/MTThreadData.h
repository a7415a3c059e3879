#pragma once

#include "BaseUtils/Containers/BUStack.h"
#include "BaseUtils/Multithread/BUThreadData.h"
#include "Engine/Memory/MMWorkBuffer.h"

template <class T>
class BUDoubleList;
class GLLogicInstance;
class GLPostedMessage;

enum MTThreadTypes_e : u32 {
    kMTThreadTypes_Main,
    kMTThreadTypes_Worker,
    kMTThreadTypes_Loading,
    kMTThreadTypes_Resource,
    kMTThreadTypes_Backend,
    kMTThreadTypes_Count, ///< The thread has not declared a type.
};

/// What each engine thread has for itself. Only that thread touches it.
struct MTThreadDataBC : BUThreadData {
    static constexpr u32 kHeapStackDepth = 8;
    static constexpr u32 kLogicStackDepth = 32;
    static constexpr u32 kNoWorker = 0xFFFFFFFF;

    BUStack<u8, kHeapStackDepth> allocHeap; ///< The top one serves allocations that name no heap.
    BUDoubleList<GLPostedMessage>* pPostedDelayedMsgs = nullptr;
    MMWorkBuffer workBuf; ///< Serves a thread for which the memory manager holds none.
    BUStack<GLLogicInstance*, kLogicStackDepth> logicStack; ///< Those whose code is running.
    u32 workerThreadIndex = kNoWorker;
    MTThreadTypes_e muiThreadType = kMTThreadTypes_Count;
};

struct MTThreadDataImp : MTThreadDataBC {};
struct MTThreadData : MTThreadDataImp {};

/// The main thread's record. Every other thread keeps its own on its stack.
extern MTThreadData gMTThreadData;
