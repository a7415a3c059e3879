#include "Logic/LogicClass.h"

#include <cstdio>
#include <cstring>

LogicClass::LogicClass(const char* pszName, GLConstructorFn pfnConstruct)
    : mpszName(pszName), mpfnConstruct(pfnConstruct), mpNext(spFirst)
{
    spFirst = this;
}

void Say(const char* pszLine)
{
    std::printf("%s\n", pszLine);
    std::fflush(stdout);
}

GLConstructorFn LogicClass::Find(const char* pszName)
{
    for (const LogicClass* pClass = spFirst; pClass; pClass = pClass->mpNext) {
        if (std::strcmp(pClass->mpszName, pszName) == 0)
            return pClass->mpfnConstruct;
    }
    return nullptr;
}

GLGetLogicFn GLStartModule(u32* puiAPIMajor, u32* puiAPIMinor, const void*)
{
    *puiAPIMajor = 1;
    *puiAPIMinor = 0;
    return LogicClass::Find;
}
