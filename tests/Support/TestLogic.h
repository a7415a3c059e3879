#pragma once

#include "API/APIGameObjTypes.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "Support/LogicModule/LogicListener.h"

#include <functional>

/// Lets a test act as logic and hear what logic hears, through a module that is really loaded. The
/// module's classes are in LogicModule/; an object with the class "Probe" reports here.
///
///     DWDisc disc;
///     TestLogic logic(disc); // Before the engine.
///     TestEngine engine(disc);
///     logic.Run([] { gpAPIPackage->Load(2, 0, kLoadingPriority_Urgent); });
class TestLogic final : private LogicListener {
public:
    /// Adds the module, and to the main package its classes and a probe named "Tester".
    explicit TestLogic(DWDisc& disc);

    /// Adds an object that has nothing but logic.
    void AddObject(DWPackage& package, const std::string& name,
                   const std::vector<DWLogic>& logics = {{"Probe"}});
    /// Adds any object. One with a probe must come this way; its copies report under its name.
    void AddObject(DWPackage& package, const DWResource& object);
    /// Invalid unless the object is loaded and alive.
    [[nodiscard]] GameObjHandle Find(const std::string& name) const;

    /// Runs the code at once, as the logic of the tester or of another probe.
    void Run(const std::function<void()>& code) { RunAs(Find("Tester"), code); }
    void RunAs(GameObjHandle hProbe, const std::function<void()>& code);

    /// The steps and the numbers of the messages that an object has seen since the last call,
    /// parted by spaces. A probe's updates are not among them.
    [[nodiscard]] std::string TakeTrace(const std::string& name);

    // Called as the logic of the object with that name.
    std::function<void(const std::string& name, const BaseArgs* pArgs)> onConstruct;
    std::function<void(const std::string& name, std::string_view step)> onStep;
    std::function<void(const std::string& name, float fDeltaT)> onUpdate;
    std::function<u32(const std::string& name, u32 uiMessage, void* pData)> onMessage;

private:
    struct Object {
        std::string name;
        std::string trace;
    };

    void OnConstruct(const BaseArgs* pArgs) override;
    void OnStep(const char* pszStep) override;
    void OnUpdate(float fDeltaT) override;
    u32 OnMessage(u32 uiMessage, void* pData) override;

    Object& GetRunningObject();
    const std::string& Trace(std::string_view step);

    std::map<u32, Object> mObjects; ///< By the CRC of the name.
};
