#pragma once

#include "BaseUtils/Stream/BUMemStream.h"
#include "DiscWriter/DWPackage.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"

/// The handle of a loaded package's resource of that type and name; invalid if there is none.
[[nodiscard]] inline ResourceHandle ResourceHandleOf(u32 uiType, std::string_view name)
{
    return gpResourceMgrPtr->GetResourceHandleByCRC(uiType, DWNameCRC(name));
}

/// A resource of a loaded package, without a usage; null if there is none of that name.
template <class T>
[[nodiscard]] T* FindResource(std::string_view name)
{
    return RZFromHandle<T>(ResourceHandleOf(T::kType, name));
}

/// A resource read straight from its data chunk, which no package holds. Needs a running engine.
template <class T>
class TestResource {
public:
    explicit TestResource(const DWResource& resource) : TestResource(resource.data.front()) {}
    explicit TestResource(const DWChunk& data)
    {
        const DWBytes bytes = data.Bytes();
        BUMemStream stream(bytes.Span());
        LDChunk chunk;
        mbOk = chunk.Read(stream) && mResource.Load(chunk, stream) && !stream.Fail();
        mReason = BUTakeFailure();
    }
    ~TestResource() { mResource.Unload(); }

    [[nodiscard]] bool Ok() const { return mbOk; }

    /// Whether the load failed, with a reason that contains these words.
    [[nodiscard]] bool FailedWith(std::string_view words) const
    {
        return !mbOk && !mReason.empty() && mReason.find(words) != std::string::npos;
    }

    T* operator->() { return &mResource; }
    T& operator*() { return mResource; }

private:
    T mResource{kRZNoCRC, false};
    bool mbOk;
    std::string mReason;
};
