#pragma once

#define API_ENTRY_NAME(Name, ...) " " #Name

/// The names of a table's entries in their order, parted by spaces.
#define API_ENTRY_NAMES(Table) (&Table##_ENTRIES(API_ENTRY_NAME, API_ENTRY_NAME)[1])
