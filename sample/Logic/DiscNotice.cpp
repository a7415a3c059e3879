#include "API/APIEngine.h"
#include "API/APIHUD.h"
#include "API/APIIOErrors.h"
#include "API/APIMessages.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

namespace {

/// The game's own screen for disc errors: the engine tells it when a condition of the drive begins
/// and ends, and while any lasts the screen says what the player can do. Reads wait meanwhile, so
/// the game stands still under it.
class DiscNotice final : public BaseObject {
public:
    explicit DiscNotice(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Watching, StateFn(&DiscNotice::Watch), StateFn(&DiscNotice::Start));
        SetNextState(kState_Watching);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if ((uiMessage != kMessage_IOError && uiMessage != kMessage_IOErrorResolved) || !pData)
            return 0;
        const u32 uiCode = static_cast<const IOError_MsgData*>(pData)->uiErrorCode;
        if (uiCode >= kIOErrorCode_Count)
            return 0;
        const u32 uiBit = 1u << uiCode;
        muiConditions =
            uiMessage == kMessage_IOError ? muiConditions | uiBit : muiConditions & ~uiBit;
        Show();
        return 1;
    }

private:
    enum States_e : u32 { kState_Watching, kState_Count };

    static constexpr HUDWndFlags_e kShown = kHUDWndFlag_Visible;
    static constexpr u32 kNeedsTheDisc = 1u << kIOErrorCode_NoDisk | 1u << kIOErrorCode_WrongDisk;

    void Start(u32)
    {
        gpAPIEngine->SetFileIOErrorHandler(kGameObjHandleCurrent, nullptr);
        mhScreen = gpAPIHUD->FindHUDWndFromCRC("DiscNotice"_crc);
        mhText = gpAPIHUD->FindHUDWndFromCRC("DiscNoticeText"_crc);
    }

    void Watch(float) {}

    /// A disc that is out or is the wrong one comes first: putting the right one in may cure all.
    void Show() const
    {
        if (muiConditions == 0) {
            gpAPIHUD->WndRemoveFlags(mhScreen, kShown);
            return;
        }
        const u32 uiString = muiConditions & kNeedsTheDisc ? "DiscOut"_crc : "DiscUnreadable"_crc;
        gpAPIHUD->TextWndSetText(mhText, gpAPIHUD->FindStringFromCRC(uiString));
        gpAPIHUD->WndAddFlags(mhScreen, kShown);
    }

    HUDWndHandle mhScreen = kHUDWndHandleInvalid;
    HUDWndHandle mhText = kHUDWndHandleInvalid;
    u32 muiConditions = 0; ///< One bit for each code that the engine has said began.
};

} // namespace

LOGIC_CLASS(DiscNotice);
