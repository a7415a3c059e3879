// Linked into the executable of the coverage build only, with every call of _Exit sent here.

extern "C" {

void __gcov_dump();
[[noreturn]] void __real__Exit(int iStatus);

[[noreturn]] void __wrap__Exit(int iStatus)
{
    __gcov_dump();
    __real__Exit(iStatus);
}
}
