#pragma once

#include "API/APITable.h"

/// The engine's side of one table of the logic interface. There is one static object for each
/// table; it enrols itself, and the logic manager fills and publishes them all when it is built.
///
///     class GLAPIDoor : public GLBaseAPI_t<APIDoor> {
///         GL_DECLARE_API(APIDoor);
///     };
///
///     GL_DEFINE_API(APIDoor); // In GLAPIDoor.cpp, beside the entries:
///     bool GLAPIDoor::IsOpen(GameObjHandle hDoor, GetObjParams* pParams) { ... }
class GLBaseAPI {
public:
    GLBaseAPI(const GLBaseAPI&) = delete;
    virtual ~GLBaseAPI() = default;

    [[nodiscard]] virtual const void* GetAPIStruct() const = 0;
    /// The number of entries.
    [[nodiscard]] virtual u32 GetAPISize() const = 0;
    [[nodiscard]] virtual const char* GetAPIName() const = 0;

    /// Fills every table and sets its exported pointer.
    static void InitAll();

    [[nodiscard]] static const GLBaseAPI* GetFirstAPI() { return spFirst; }
    [[nodiscard]] const GLBaseAPI* GetNextAPI() const { return mpNext; }

protected:
    GLBaseAPI();

    /// Stores the entries that are available; the others already answer zero.
    virtual void InitAPI() {}

private:
    virtual void Init() = 0;

    static inline GLBaseAPI* spFirst = nullptr;
    GLBaseAPI* mpNext;
};

template <class Table>
class GLBaseAPI_t : public GLBaseAPI {
public:
    explicit GLBaseAPI_t(const Table*& pExported, const char* zName = Table::kzName)
        : mpExported(pExported), mzName(zName)
    {
    }

    [[nodiscard]] const void* GetAPIStruct() const final { return &mAPI; }
    [[nodiscard]] u32 GetAPISize() const final { return sizeof(Table) / sizeof(void*); }
    [[nodiscard]] const char* GetAPIName() const final { return mzName; }

protected:
    Table mAPI;

private:
    void Init() override
    {
        InitAPI();
        mpExported = &mAPI;
    }

    const Table*& mpExported;
    const char* mzName;
};

#define GL_API_SKIP_ENTRY(Name, ...)
#define GL_API_DECLARE_ENTRY(Name, ...) static std::type_identity_t<__VA_ARGS__> Name;
#define GL_API_BIND_ENTRY(Name, ...) mAPI.Name = &Name;

/// Declares a public static function for each available entry of the table.
#define GL_DECLARE_API(Table)                                                                      \
    void InitAPI() override;                                                                       \
                                                                                                   \
public:                                                                                            \
    Table##_ENTRIES(GL_API_DECLARE_ENTRY, GL_API_SKIP_ENTRY) using GLBaseAPI_t::GLBaseAPI_t

/// Defines the table's object and its exported pointer.
#define GL_DEFINE_API(Table)                                                                       \
    void GL##Table::InitAPI()                                                                      \
    {                                                                                              \
        Table##_ENTRIES(GL_API_BIND_ENTRY, GL_API_SKIP_ENTRY)                                      \
    }                                                                                              \
    const Table* gp##Table = nullptr;                                                              \
    static GL##Table s##Table(gp##Table)
